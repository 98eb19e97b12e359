/*
 * Queues pointer input as it arrives and later dispatches it to handlers in the scene. The static
 * queue functions report to Input at once and store the event; ProcessQueued then replays the
 * queue through the pointer methods. Each of these calls Track first, which raycasts again and
 * sends exit and enter, and then climbs from the hit object to the nearest one with a fitting
 * handler. What must last between events is kept per pointer id in pointers_. Handlers may disable
 * the event system in the middle of a dispatch, so Holds is asked again between steps.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/guarded.h"
#include "engine/core/input_feed.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// When scroll is set, phase and button mean nothing: ProcessQueued tests the flag first.
struct QueuedPointer {
  PointerPhase phase;
  glm::vec2 position;
  int pointerId;
  InputButton button;
  bool scroll = false;
  glm::vec2 scrollDelta{0.0f};
};

// One queue for all event systems. As a local static it exists from its first use, whatever the
// order in which globals are initialized.
std::vector<QueuedPointer>& Queue() {
  static std::vector<QueuedPointer> q;
  return q;
}

// Casts sideways from Component to an unrelated handler interface, which works because both are
// polymorphic. Disabled or destroyed components count as not handling the event.
template <class H>
H* AsHandler(const std::unique_ptr<Component>& c) {
  auto* h = dynamic_cast<H*>(c.get());
  return h && !c->IsDestroyed() && c->isActiveAndEnabled() ? h : nullptr;
}

bool Usable(const SceneObject* o) { return o && !o->IsDestroyed() && o->activeInHierarchy(); }

template <class H>
bool Handles(const SceneObject* o) {
  if (!Usable(o)) return false;
  for (auto& c : o->components())
    if (AsHandler<H>(c)) return true;
  return false;
}

// The object at or above `start` that handles H.
template <class H>
SceneObject* GetEventHandler(SceneObject* start) {
  // The search begins at the object itself, and a null start gives null, so callers can pass an
  // empty hit straight in.
  for (Transform* t = start ? start->transform() : nullptr; t; t = t->parent())
    if (Handles<H>(t->sceneObject())) return t->sceneObject();
  return nullptr;
}

// Calls every H on the object. A handler may destroy its neighbours (they are skipped) or
// throw (reported; the others still run).
template <class H, class F>
bool Execute(SceneObject* o, F&& call) {
  if (!Usable(o)) return false;
  // The handlers are collected before any is called, because a handler that adds or removes
  // components would disturb a loop over the live list. The result tells whether handlers were
  // found, not whether each of them ran.
  std::vector<Ref<Component>> handlers;
  for (auto& c : o->components())
    if (AsHandler<H>(c)) handlers.emplace_back(c.get());
  for (auto& ref : handlers)
    if (Component* c = ref.Get(); c && c->isActiveAndEnabled())
      Guarded("An event handler", static_cast<const Component*>(c), [&] { call(*dynamic_cast<H*>(c)); });
  return !handlers.empty();
}

// Only the nearest object with a handler gets the event; it doesn't travel on to ancestors above
// that one.
template <class H, class F>
SceneObject* ExecuteHierarchy(SceneObject* start, F&& call) {
  SceneObject* target = GetEventHandler<H>(start);
  if (target) Execute<H>(target, call);
  return target;
}

float UnscaledNow() { return Engine::Current() ? static_cast<float>(Engine::Current()->time().unscaledTime) : 0.0f; }

const Camera* EventCameraOf(const RaycastResult& r) {
  Graphic* g = r.graphic.Get();
  Canvas* c = g ? g->rootCanvas() : nullptr;
  return c ? c->eventCamera() : nullptr;
}

}  // namespace

EventSystem* EventSystem::current() {
  auto& list = UiSystem::EventSystems();
  return list.empty() ? nullptr : list.front();
}

void EventSystem::OnEnable() { UiSystem::Add(this); }

// The selection is kept; only pointer state is dropped. A dispatch in progress still owns its data
// through its shared pointer, and Holds then tells it to stop.
void EventSystem::OnDisable() {
  pointers_.clear();  // a press held across the disabled time must not click afterwards
  pressed_.clear();
  ignored_.clear();
  UiSystem::Remove(this);
}

namespace {

// Where the platform's pointer was last: the wheel scrolls what lies there.
glm::vec2 g_lastPointer{0.0f};

void RouteWheel(glm::vec2 delta) { EventSystem::QueueScroll(g_lastPointer, delta); }

}  // namespace

// Platform input (a window, injected input) reaches the queue below.
const bool g_routed =
    (InputFeed::SetPointerRoute(&EventSystem::QueuePointer), InputFeed::SetWheelRoute(&RouteWheel), true);

void EventSystem::QueuePointer(PointerPhase phase, glm::vec2 pos, int pointerId, InputButton button) {
  g_lastPointer = pos;
  Input::ReportPointer(phase, pos, pointerId, button);
  Queue().push_back({phase, pos, pointerId, button});
}

// Move and Left only fill the slots. The point given here doesn't update g_lastPointer, which
// follows pointer events alone.
void EventSystem::QueueScroll(glm::vec2 pos, glm::vec2 delta, int pointerId) {
  Input::ReportScroll(delta);
  Queue().push_back({PointerPhase::Move, pos, pointerId, InputButton::Left, true, delta});
}

void EventSystem::DropQueued() { Queue().clear(); }

void EventSystem::ProcessQueued() {
  // Taking the queue away first means that input queued by a handler waits for the next call
  // instead of growing the list being walked. The clear is needed because a moved-from vector has
  // no guaranteed content.
  auto events = std::move(Queue());
  Queue().clear();
  Ref<EventSystem> self(this);
  UpdateSelected();
  for (const auto& e : events) {
    if (!self || !isActiveAndEnabled()) return;  // a handler switched input off: drop the rest
    if (e.scroll) {
      Scroll(e.position, e.scrollDelta, e.pointerId);
      continue;
    }
    switch (e.phase) {
      case PointerPhase::Down:
        PointerDown(e.position, e.pointerId, e.button);
        break;
      case PointerPhase::Move:
        PointerMove(e.position, e.pointerId);
        break;
      case PointerPhase::Up:
        PointerUp(e.position, e.pointerId);
        break;
      case PointerPhase::Cancel:
        PointerCancel(e.position, e.pointerId);
        break;
    }
  }
}

std::vector<RaycastResult> EventSystem::RaycastAll(glm::vec2 point) const {
  return GraphicRaycaster::RaycastAll(point);
}

// Without a hit the result has a null gameObject, which Track passes on as the pointer having left
// everything.
RaycastResult EventSystem::RaycastFront(glm::vec2 point) const {
  auto hits = RaycastAll(point);
  return hits.empty() ? RaycastResult{} : hits.front();
}

// A negative id matches every known pointer. The answer comes from the stored pointerEnter,
// without a new raycast.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  for (const auto& [id, data] : pointers_)
    if ((pointerId < 0 || id == pointerId) && data->pointerEnter) return true;
  return false;
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : it->second.get();
}

// Creates the data at the first event of an id. It outlives the release, so hovering goes on with
// the same object until OnDisable clears the map.
std::shared_ptr<PointerEventData> EventSystem::Pointer(int pointerId) {
  auto& slot = pointers_[pointerId];
  if (!slot) {
    slot = std::make_shared<PointerEventData>();
    slot->pointerId = pointerId;
  }
  return slot;
}

// Compares the object, not just the id: if a handler disables and re-enables the system, the id
// may have fresh data, and the old dispatch must still end.
bool EventSystem::Holds(int pointerId, const std::shared_ptr<PointerEventData>& d) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && it->second == d && isActiveAndEnabled();
}

void EventSystem::SetSelectedGameObject(SceneObject* selected, BaseEventData* data) {
  if (selecting_ || selected == selected_.Get()) return;  // a handler selecting again is ignored
  selecting_ = true;
  BaseEventData own;
  BaseEventData& d = data ? *data : own;
  // Deselect handlers see the old selection in the data, select handlers the new one. Data passed
  // in by the caller is overwritten the same way.
  d.selectedObject = selected_;
  Ref<EventSystem> self(this);
  Execute<IDeselectHandler>(selected_.Get(), [&](IDeselectHandler& h) { h.OnDeselect(d); });
  if (!self) return;
  selected_ = selected;
  d.selectedObject = selected_;
  Execute<ISelectHandler>(selected, [&](ISelectHandler& h) { h.OnSelect(d); });
  if (self) selecting_ = false;
}

void EventSystem::UpdateSelected() {
  if (!isActiveAndEnabled()) return;
  BaseEventData d;
  d.selectedObject = selected_;
  Execute<IUpdateSelectedHandler>(selected_.Get(), [&](IUpdateSelectedHandler& h) { h.OnUpdateSelected(d); });
}

// Moves the hover from one object to another, touching only the part of the tree that differs.
// With A holding B and D, and B holding C, going from C to D sends exit to C and B, then enter to
// D; A hears nothing and hovered goes from A, B, C to A, D.
void EventSystem::ExitAndEnter(PointerEventData& d, SceneObject* newEnter) {
  SceneObject* old = d.pointerEnter.Get();
  if (old == newEnter && old) return;
  // Also taken when the old object has been destroyed: its surviving ancestors in hovered get
  // their exit, and the new chain is then entered from the root.
  if (!newEnter || !old) {
    // Everything the pointer was in, innermost first.
    auto hovered = std::exchange(d.hovered, {});
    for (auto it = hovered.rbegin(); it != hovered.rend(); ++it)
      Execute<IPointerExitHandler>(it->Get(), [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
    d.pointerEnter = nullptr;
    if (!newEnter) return;
  }
  // The nearest object both lie under keeps the pointer: no exit or enter for it or above.
  Transform* common = nullptr;
  // Climbs from the new object to the first transform that is the old one or lies above it. Moving
  // to a child therefore sends no exits, and moving to a parent sends no enters.
  if (old)
    for (Transform* t = newEnter->transform(); t && !common; t = t->parent())
      if (old->transform() == t || old->transform()->IsChildOf(t)) common = t;
  for (Transform* t = old ? old->transform() : nullptr; t && t != common; t = t->parent()) {
    SceneObject* o = t->sceneObject();
    Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
    std::erase_if(d.hovered, [o](const Ref<SceneObject>& r) { return r.Get() == o || !r; });
  }
  // Set between the two rounds: exit handlers still see the old object here, enter handlers the
  // new one.
  d.pointerEnter = newEnter;
  std::vector<SceneObject*> entering;
  // Collected innermost first and walked in reverse, so parents are entered before children and
  // hovered stays outermost first.
  for (Transform* t = newEnter->transform(); t && t != common; t = t->parent()) entering.push_back(t->sceneObject());
  for (auto it = entering.rbegin(); it != entering.rend(); ++it) {
    Execute<IPointerEnterHandler>(*it, [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
    d.hovered.emplace_back(*it);
  }
}

// The common first step of each pointer event. The delta has to be taken before the position is
// overwritten. When this returns false, an enter or exit handler has dropped the pointer and the
// caller must stop.
bool EventSystem::Track(int pointerId, const std::shared_ptr<PointerEventData>& data, glm::vec2 pos) {
  PointerEventData& d = *data;
  d.delta = pos - d.position;
  d.position = pos;
  d.pointerCurrentRaycast = RaycastFront(pos);
  d.enterEventCamera = EventCameraOf(d.pointerCurrentRaycast);
  ExitAndEnter(d, d.pointerCurrentRaycast.gameObject.Get());
  return Holds(pointerId, data);
}

void EventSystem::PointerDown(glm::vec2 pos, int pointerId, InputButton button) {
  if (!isActiveAndEnabled()) return;
  if (pressed_.count(pointerId)) return;  // already down: a repeated report
  if (pressed_.size() >= static_cast<size_t>(Input::kMaxTouches)) {
    // Remembered until its release, so that the moves and the release of this pointer are
    // swallowed too.
    ignored_.insert(pointerId);
    return;
  }
  auto data = Pointer(pointerId);
  PointerEventData& d = *data;
  if (!Track(pointerId, data, pos)) return;
  pressed_.insert(pointerId);
  float now = UnscaledNow();
  d.pointerId = pointerId;
  d.button = button;
  d.pressPosition = pos;
  d.used = false;
  d.dragging = false;
  d.useDragThreshold = true;
  d.eligibleForClick = true;
  d.pointerPressRaycast = d.pointerCurrentRaycast;
  d.pressEventCamera = d.enterEventCamera;
  SceneObject* hit = d.pointerCurrentRaycast.gameObject.Get();
  d.rawPointerPress = hit;

  // Pressing somewhere else than the selection gives it up (a selectable pressed takes it).
  if (GetEventHandler<ISelectHandler>(hit) != selected_.Get()) SetSelectedGameObject(nullptr, &d);
  if (!Holds(pointerId, data)) return;
  // Read again because the deselection above may have changed it.
  d.selectedObject = selected_;

  SceneObject* pressed =
      ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
  if (!Holds(pointerId, data)) return;
  // Without a down handler the click handler takes the press, so an object that only handles
  // clicks can still be clicked.
  if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(hit);
  if (pressed == d.pointerPress.Get() && now - d.clickTime < 0.3f)
    ++d.clickCount;
  else
    d.clickCount = 1;
  d.clickTime = now;
  d.pointerPress = pressed;
  // Looked up separately from the press, so the two may differ: a clickable item inside a
  // draggable panel takes the press while the panel takes the drag. PointerMove settles which one
  // wins.
  d.pointerDrag = GetEventHandler<IDragHandler>(hit);
  if (SceneObject* drag = d.pointerDrag.Get())
    Execute<IInitializePotentialDragHandler>(
        drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void EventSystem::PointerMove(glm::vec2 pos, int pointerId) {
  if (!isActiveAndEnabled() || ignored_.count(pointerId)) return;
  auto data = Pointer(pointerId);
  PointerEventData& d = *data;
  if (!Track(pointerId, data, pos)) return;
  SceneObject* drag = d.pointerDrag.Get();
  if (!drag || !pressed_.count(pointerId)) return;  // not pressed, or nothing under the press takes drags
  if (!d.dragging) {
    // Measured from the press position, not the last move, and compared as squares to avoid a
    // root. With a threshold of 10, a move of (6, 7) gives 85 < 100 and waits; (6, 8) gives 100
    // and starts the drag.
    glm::vec2 moved = pos - d.pressPosition;
    float threshold = static_cast<float>(pixelDragThreshold);
    if (d.useDragThreshold && moved.x * moved.x + moved.y * moved.y < threshold * threshold) return;
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
    if (!Holds(pointerId, data)) return;
    // Set after the begin handlers, which thus still see dragging as false. The same move then
    // goes on to send the first drag.
    d.dragging = true;
    // A drag that is not the pressed object's own ends the press: no click follows.
    if (SceneObject* press = d.pointerPress.Get(); press && press != drag) {
      Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
      if (!Holds(pointerId, data)) return;
      d.eligibleForClick = false;
      // Cleared so that Release doesn't send a second up to this object.
      d.pointerPress = nullptr;
    }
  }
  // Fetched again, since a begin or up handler may have destroyed the object.
  if (SceneObject* still = d.pointerDrag.Get()) Execute<IDragHandler>(still, [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::PointerUp(glm::vec2 pos, int pointerId) { Release(pointerId, pos, false); }

void EventSystem::PointerCancel(glm::vec2 pos, int pointerId) { Release(pointerId, pos, true); }

// Ends a press in a fixed order: up, click, drop, end drag. Cancelling skips click and drop but
// still sends up and end drag, so handlers can undo their pressed or dragging state.
void EventSystem::Release(int pointerId, glm::vec2 pos, bool cancelled) {
  if (!isActiveAndEnabled()) return;
  if (ignored_.erase(pointerId)) return;
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return;
  auto data = it->second;
  if (!pressed_.count(pointerId)) {  // no press seen (it came while disabled), or hovering
    if (cancelled) ExitAndEnter(*data, nullptr);
    return;
  }
  PointerEventData& d = *data;
  // Done before any handler runs, so the slot is free even if one of the checks below returns
  // early.
  pressed_.erase(pointerId);
  if (!Track(pointerId, data, pos)) return;
  SceneObject* over = d.pointerCurrentRaycast.gameObject.Get();

  if (SceneObject* press = d.pointerPress.Get())
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
  if (!Holds(pointerId, data)) return;
  // Looked up from where the pointer is now. A click needs this to be the very object that took
  // the press, so sliding off before the release cancels it, and so does a press taken by a down
  // handler on a different object.
  SceneObject* clickTarget = GetEventHandler<IPointerClickHandler>(over);
  SceneObject* press = d.pointerPress.Get();
  if (!cancelled && press && press == clickTarget && d.eligibleForClick)
    Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
  if (!Holds(pointerId, data)) return;
  // Comes before end drag, while pointerDrag and dragging are still set, so a drop handler can see
  // what is being dropped.
  if (!cancelled && d.dragging && over) ExecuteHierarchy<IDropHandler>(over, [&](IDropHandler& h) { h.OnDrop(d); });
  if (!Holds(pointerId, data)) return;
  if (d.dragging)
    if (SceneObject* drag = d.pointerDrag.Get())
      Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
  if (!Holds(pointerId, data)) return;

  // Reset only after the last handler has run, since all of them read these fields. The hover
  // state stays, as the pointer may still be over the object.
  d.pointerPress = nullptr;
  d.rawPointerPress = nullptr;
  d.pointerDrag = nullptr;
  d.dragging = false;
  d.eligibleForClick = false;
  if (cancelled) ExitAndEnter(d, nullptr);  // a pointer given up is nowhere
}

void EventSystem::Scroll(glm::vec2 pos, glm::vec2 delta, int pointerId) {
  if (!isActiveAndEnabled()) return;
  auto data = Pointer(pointerId);
  if (!Track(pointerId, data, pos)) return;
  data->scrollDelta = delta;
  ExecuteHierarchy<IScrollHandler>(data->pointerCurrentRaycast.gameObject.Get(),
                                   [&](IScrollHandler& h) { h.OnScroll(*data); });
  // The data lives on between events, so the delta is zeroed to keep later events of this pointer
  // from carrying an old scroll.
  data->scrollDelta = glm::vec2(0.0f);
}

}  // namespace engine
