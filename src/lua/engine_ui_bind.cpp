// The engine's UI folder for the scripts: rectangle transforms, canvases, the event system and
// the pointer data its events carry, graphics, images and texts, the controls, scroll views,
// layout groups and the recycling list view. The components come from their descriptions; what
// is here checks or converts.
#include <optional>
#include <stdexcept>

#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/event_system.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/list_view.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "lua/binder.h"

namespace lua::bind {

namespace {

using namespace engine;

// (width, height) of the rectangle.
glm::vec2 RectSize(RectTransform& r) { return r.rect().size(); }

// The object the pointer is over now, out of its ray-cast record.
SceneObject* PointerCurrent(PointerEventData& d) { return d.pointerCurrentRaycast.gameObject.Get(); }

// Alignments and constraints are numbers to the scripts, checked here; the layout follows.
void SetChildAlignment(LayoutGroup& g, int a) {
  if (a < 0 || a > 8) throw std::invalid_argument("childAlignment: 0 (upper left) to 8 (lower right)");
  g.childAlignment = static_cast<TextAnchor>(a);
  g.SetLayoutDirty();
}
void SetGridConstraint(GridLayoutGroup& g, int c) {
  if (c < 0 || c > 2) throw std::invalid_argument("constraint: 0 flexible, 1 fixed columns, 2 fixed rows");
  g.constraint = static_cast<GridLayoutGroup::Constraint>(c);
  g.SetLayoutDirty();
}

// ReloadData's scroll factor may be left out (0: the top).
void ReloadList(RecyclingListView& l, std::optional<float> factor) { l.ReloadData(factor.value_or(0.0f)); }
// A scroll from the scripts shows the cells of the new place at once.
void SetListScroll(RecyclingListView& l, float p) {
  l.SetScrollPosition(p);
  l.RefreshActiveCells();
}

void BindLayout(State& s) {
  Bind<LayoutGroup>(s, "LayoutGroup").Property<&LayoutGroup::childAlignment, &SetChildAlignment>("childAlignment");
  Bind<HorizontalOrVerticalLayoutGroup>(s, "HorizontalOrVerticalLayoutGroup");
  Bind<HorizontalLayoutGroup>(s, "HorizontalLayoutGroup");
  Bind<VerticalLayoutGroup>(s, "VerticalLayoutGroup");
  Bind<GridLayoutGroup>(s, "GridLayoutGroup").Property<&GridLayoutGroup::constraint, &SetGridConstraint>("constraint");
  Bind<ListCellView>(s, "ListCellView");
  Bind<RecyclingListView>(s, "RecyclingListView")
      .Method<&ReloadList>("ReloadData")
      .Property<&RecyclingListView::ScrollPosition, &SetListScroll>("ScrollPosition");
}

}  // namespace

void EngineUi(State& s) {
  Bind<RectTransform>(s, "RectTransform").Property<&RectSize>("rectSize");
  Bind<Canvas>(s, "Canvas");
  Bind<EventSystem>(s, "EventSystem");
  Bind<EventTrigger>(s, "EventTrigger");
  Bind<RectMask2D>(s, "RectMask2D");
  Bind<Graphic>(s, "Graphic");
  Bind<Image>(s, "Image");
  Bind<Text>(s, "Text");
  // The controls' values; their listeners are bound by the scripts' behaviours.
  Bind<Selectable>(s, "Selectable");
  Bind<Button>(s, "Button");
  Bind<Toggle>(s, "Toggle");
  Bind<Slider>(s, "Slider");
  Bind<InputField>(s, "InputField");
  Bind<ScrollRect>(s, "ScrollRect");
  BindLayout(s);

  // What event listeners hand the scripts: a copy of the pointer's data at that event.
  Class<PointerEventData>(s, "PointerEventData")
      .ReadOnlyField<&PointerEventData::pointerId>("pointerId")
      .ReadOnlyField<&PointerEventData::position>("position")
      .ReadOnlyField<&PointerEventData::delta>("delta")
      .ReadOnlyField<&PointerEventData::pressPosition>("pressPosition")
      .ReadOnlyField<&PointerEventData::scrollDelta>("scrollDelta")
      .ReadOnlyField<&PointerEventData::pointerEnter>("pointerEnter")
      .ReadOnlyField<&PointerEventData::pointerPress>("pointerPress")
      .ReadOnlyField<&PointerEventData::pointerDrag>("pointerDrag")
      .Property<&PointerCurrent>("pointerCurrentRaycast")
      .ReadOnlyField<&PointerEventData::dragging>("dragging")
      .ReadOnlyField<&PointerEventData::clickCount>("clickCount");
}

}  // namespace lua::bind
