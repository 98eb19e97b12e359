/*
 * Passes the pointer events of a drag to script functions, moving the object along with the
 * pointer. OnBeginDrag sets up the state of the gesture, OnDrag settles on scrolling or dragging
 * and follows that choice, and OnEndDrag closes it. The script functions are copied before they
 * are called, because a script may replace them from inside the call.
 */
#include "lua/function_call.h"
#include "ui/drag_behaviour.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/scroll_rect.h"
#include "framework/util.h"

namespace Tessel {

namespace {

bool InGrid(const engine::SceneObject& o) {
  engine::Transform* parent = o.transform()->parent();
  engine::Transform* grand = parent ? parent->parent() : nullptr;
  return grand && grand->sceneObject()->GetName() == "Grid";
}

}  // namespace

void DragBehaviour::SetMask(bool needDecision, engine::ScrollRect* list) {
  needPanDing = needDecision;
  scroll = list;
}

void DragBehaviour::SetGO(engine::SceneObject* o) {
  // A null object is ignored and the earlier one kept, whereas SetCanvas clears the canvas when
  // nothing is found.
  if (o) obj = o;
}

void DragBehaviour::SetCanvas(const std::string& panel) {
  engine::SceneObject* o = engine::Engine::Get().scene().Find(panel);
  canvas = o ? o->GetComponent<engine::Canvas>() : nullptr;
}

void DragBehaviour::SetBlocksRaycasts(bool on) {
  if (auto* group = sceneObject()->GetComponent<engine::CanvasGroup>()) group->blocksRaycasts = on;
}

void DragBehaviour::OnBeginDrag(engine::PointerEventData& data) {
  if (!beginDragFunc) return;
  SetBlocksRaycasts(false);
  lua::Function f = beginDragFunc;  // the call may replace the field
  f.Call(obj.Get(), data);
  if (needPanDing && InGrid(*sceneObject())) {
    mask = true;
    // Cleared for each decided gesture, since OnDrag chooses only while this is Undecided.
    checkMask = Undecided;
    // The list hears the start before the choice is made, so it is ready if the gesture turns out
    // to scroll.
    if (scroll) scroll->OnBeginDrag(data);
  } else {
    mask = false;
  }
}

void DragBehaviour::OnDrag(engine::PointerEventData& data) {
  if (mask) {
    if (checkMask == Undecided) {
      // A movement of (6, -4) scrolls the list; (5, 5) drags the item, because a tie is not
      // greater.
      if (std::fabs(data.delta.x) > std::fabs(data.delta.y)) {
        checkMask = ScrollsList;
      } else {
        checkMask = DragsItem;
        Util::CallMethod("TeamPanel", "ScrollDragCall");
      }
    }
    if (checkMask == ScrollsList) {
      if (scroll) scroll->OnDrag(data);
      return;
    }
  }
  ItemDrag(data);
}

// The object is moved before the script is called, so the script sees its new position. Without a
// canvas the script alone handles the movement.
void DragBehaviour::ItemDrag(engine::PointerEventData& data) {
  if (!dragFunc) return;
  if (canvas && obj) {
    auto* rect = dynamic_cast<engine::RectTransform*>(canvas->transform());
    glm::vec3 world;
    if (rect && engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(*rect, data.position,
                                                                                 canvas->worldCamera(), world))
      obj->transform()->SetPosition(world);
  }
  lua::Function f = dragFunc;
  f.Call(obj.Get(), data);
}

void DragBehaviour::OnEndDrag(engine::PointerEventData& data) {
  if (checkMask == ScrollsList && scroll) scroll->OnEndDrag(data);
  if (!endDragFunc) return;
  lua::Function f = endDragFunc;
  f.Call(obj.Get(), data);
  // The script may have destroyed the object in its end function.
  if (sceneObject() && !sceneObject()->IsDestroyed()) SetBlocksRaycasts(true);
}

void DragBehaviour::OnDestroy() {
  endDragFunc.Reset();
  beginDragFunc.Reset();
  dragFunc.Reset();
}

}  // namespace Tessel
