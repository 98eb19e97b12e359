#pragma once
// Drag bindings on the dragged object itself. Inside a list (the object's grandparent is
// named "Grid") with `needPanDing` set, the first movement of a gesture decides between
// scrolling the list (mostly horizontal: the gesture goes to `scroll`) and dragging the item
// (vertical or equal: the scripts hear "TeamPanel.ScrollDragCall" once, then the drag).
// While an item is dragged its canvas group lets pointer rays through, so a drop reaches the
// object under it. Main thread only.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/ui/event_handlers.h"
#include "lua/ref.h"

namespace engine {
class Canvas;
class ScrollRect;
}  // namespace engine

namespace Tessel {

class DragBehaviour : public engine::Component,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler {
 public:
  COVE_TYPE_NAME(DragBehaviour)

  // What the first movement of a decided gesture chose.
  enum Decision : int32_t { Undecided = 0, ScrollsList = 1, DragsItem = 2 };

  lua::Function dragFunc;
  lua::Function beginDragFunc;
  lua::Function endDragFunc;
  engine::Ref<engine::SceneObject> obj;  // passed to the scripts
  engine::Ref<engine::Canvas> canvas;    // turns screen points into world points; may be empty
  bool needPanDing = false;
  bool mask = false;  // the current gesture is being decided
  int32_t checkMask = Undecided;
  engine::Ref<engine::ScrollRect> scroll;

  void SetMask(bool needDecision, engine::ScrollRect* list);
  void SetDrag(lua::Function f) { dragFunc = std::move(f); }
  void SetBeginDrag(lua::Function f) { beginDragFunc = std::move(f); }
  void SetEndDrag(lua::Function f) { endDragFunc = std::move(f); }
  void SetGO(engine::SceneObject* o);
  // The canvas of the scene object named `panel`; empty when there is none.
  void SetCanvas(const std::string& panel);

  void OnBeginDrag(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;
  void OnDestroy() override;

 private:
  void ItemDrag(engine::PointerEventData& data);
  void SetBlocksRaycasts(bool on);
};

template <class D>
void Describe(D& d, engine::Of<DragBehaviour>) {
  d.template Base<engine::Component>("Component")
      // Scripts read the flag; they ask for a decision through SetMask.
      .TemplateOnly()
      .template Field<&DragBehaviour::needPanDing>("needPanDing")
      .template Property<&DragBehaviour::needPanDing>("needPanDing")
      .template Property<&DragBehaviour::mask>("mask")
      .template Property<&DragBehaviour::checkMask>("checkMask")
      .template Property<&DragBehaviour::canvas>("canvas")
      .template Method<&DragBehaviour::SetMask>("SetMask")
      .template Method<&DragBehaviour::SetDrag>("SetDrag")
      .template Method<&DragBehaviour::SetBeginDrag>("SetBeginDrag")
      .template Method<&DragBehaviour::SetEndDrag>("SetEndDrag")
      .template Method<&DragBehaviour::SetGO>("SetGO")
      .template Method<&DragBehaviour::SetCanvas>("SetCanvas");
}

}  // namespace Tessel
