#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

struct QueuedPointer {
  PointerPhase phase;
  glm::vec2 position;
  int pointerId;
  InputButton button;
};

std::vector<QueuedPointer>& Queue() {
  static std::vector<QueuedPointer> q;
  return q;
}

template <class H>
std::vector<H*> HandlersOn(SceneObject* o) {
  std::vector<H*> out;
  if (!o || o->IsDestroyed() || !o->activeInHierarchy()) return out;
  for (auto& c : o->components())
    if (auto* h = dynamic_cast<H*>(c.get()); h && !c->IsDestroyed() && c->isActiveAndEnabled()) out.push_back(h);
  return out;
}

// The object at or above `start` that handles H.
template <class H>
SceneObject* GetEventHandler(SceneObject* start) {
  for (Transform* t = start ? start->transform() : nullptr; t; t = t->parent())
    if (!HandlersOn<H>(t->sceneObject()).empty()) return t->sceneObject();
  return nullptr;
}

template <class H, class F>
bool Execute(SceneObject* o, F&& call) {
  Ref<SceneObject> keep(o);
  auto handlers = HandlersOn<H>(o);
  std::vector<Ref<Component>> alive;
  for (H* h : handlers) alive.emplace_back(dynamic_cast<Component*>(h));
  for (size_t i = 0; i < handlers.size(); ++i)
    if (alive[i]) call(*handlers[i]);  // a handler may destroy its neighbours
  return !handlers.empty();
}

template <class H, class F>
SceneObject* ExecuteHierarchy(SceneObject* start, F&& call) {
  SceneObject* target = GetEventHandler<H>(start);
  if (target) Execute<H>(target, call);
  return target;
}

void Collect(Transform* t, const Camera* cam, glm::vec2 point, int& order, std::vector<RaycastResult>& hits) {
  SceneObject* o = t->sceneObject();
  if (!o->activeInHierarchy()) return;
  for (Graphic* g : o->GetComponents<Graphic>()) {
    int depth = order++;
    if (!g->isActiveAndEnabled() || !g->raycastTarget) continue;
    if (!g->Raycast(point, cam) || !CanvasGroup::BlocksRaycastsAt(*o)) continue;
    RaycastResult r;
    r.gameObject = o;
    r.graphic = g;
    r.screenPosition = point;
    r.depth = depth;
    r.worldPosition = t->position();
    hits.push_back(r);
  }
  for (Transform* child : t->children()) Collect(child, cam, point, order, hits);
}

}  // namespace

EventSystem* EventSystem::current() {
  auto& list = UiSystem::EventSystems();
  return list.empty() ? nullptr : list.front();
}

void EventSystem::OnEnable() { UiSystem::Add(this); }

void EventSystem::OnDisable() {
  pointers_.clear();  // a press held across the disabled time must not click afterwards
  UiSystem::Remove(this);
}

void EventSystem::QueuePointer(PointerPhase phase, glm::vec2 pos, int pointerId, InputButton button) {
  Queue().push_back({phase, pos, pointerId, button});
}

void EventSystem::DropQueued() { Queue().clear(); }

void EventSystem::ProcessQueued() {
  auto events = std::move(Queue());
  Queue().clear();
  Ref<EventSystem> self(this);
  for (const auto& e : events) {
    if (!self || !isActiveAndEnabled()) return;  // a handler switched input off: drop the rest
    switch (e.phase) {
      case PointerPhase::Down: PointerDown(e.position, e.pointerId, e.button); break;
      case PointerPhase::Move: PointerMove(e.position, e.pointerId); break;
      case PointerPhase::Up: PointerUp(e.position, e.pointerId); break;
    }
  }
}

std::vector<RaycastResult> EventSystem::RaycastAll(glm::vec2 point) const {
  std::vector<Canvas*> canvases;
  for (Canvas* c : UiSystem::Canvases())
    if (c->isActiveAndEnabled() && c->isRootCanvas()) canvases.push_back(c);
  std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return Canvas::DrawsAbove(*a, *b); });
  std::vector<RaycastResult> all;
  for (Canvas* c : canvases) {
    const Camera* cam = c->eventCamera();
    if (cam && !cam->pixelRect().Contains(point)) continue;
    std::vector<RaycastResult> hits;
    int order = 0;
    Collect(c->transform(), cam, point, order, hits);
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.depth > b.depth; });
    all.insert(all.end(), hits.begin(), hits.end());
  }
  return all;
}

RaycastResult EventSystem::RaycastFront(glm::vec2 point) const {
  auto hits = RaycastAll(point);
  return hits.empty() ? RaycastResult{} : hits.front();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  for (const auto& [id, data] : pointers_)
    if ((pointerId < 0 || id == pointerId) && data->pointerEnter) return true;
  return false;
}

std::shared_ptr<PointerEventData> EventSystem::Pointer(int pointerId) {
  auto& slot = pointers_[pointerId];
  if (!slot) {
    slot = std::make_shared<PointerEventData>();
    slot->pointerId = pointerId;
  }
  return slot;
}

bool EventSystem::Holds(int pointerId, const std::shared_ptr<PointerEventData>& d) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && it->second == d && isActiveAndEnabled();
}

void EventSystem::PointerDown(glm::vec2 pos, int pointerId, InputButton button) {
  if (!isActiveAndEnabled()) return;
  auto data = Pointer(pointerId);
  PointerEventData& d = *data;
  float now = Engine::Current() ? static_cast<float>(Engine::Current()->time().unscaledTime) : 0.0f;
  d.pointerId = pointerId;
  d.button = button;
  d.delta = pos - d.position;
  d.position = pos;
  d.pressPosition = pos;
  d.used = false;
  d.dragging = false;
  d.eligibleForClick = true;
  d.pointerCurrentRaycast = RaycastFront(pos);
  d.pointerPressRaycast = d.pointerCurrentRaycast;
  SceneObject* hit = d.pointerCurrentRaycast.gameObject.Get();
  d.pointerEnter = hit;
  d.rawPointerPress = hit;
  if (Graphic* g = d.pointerCurrentRaycast.graphic.Get(); g && g->canvas())
    d.pressEventCamera = g->canvas()->rootCanvas()->eventCamera();
  else
    d.pressEventCamera = nullptr;

  SceneObject* pressed = ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
  if (!Holds(pointerId, data)) return;
  if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(hit);
  if (pressed == d.pointerPress.Get() && now - d.clickTime < 0.3f) ++d.clickCount;
  else d.clickCount = 1;
  d.clickTime = now;
  d.pointerPress = pressed;
  d.pointerDrag = GetEventHandler<IDragHandler>(hit);
}

void EventSystem::PointerMove(glm::vec2 pos, int pointerId) {
  if (!isActiveAndEnabled()) return;
  auto data = Pointer(pointerId);
  PointerEventData& d = *data;
  d.delta = pos - d.position;
  d.position = pos;
  d.pointerCurrentRaycast = RaycastFront(pos);
  d.pointerEnter = d.pointerCurrentRaycast.gameObject;
  SceneObject* drag = d.pointerDrag.Get();
  if (!drag) return;  // not pressed, or nothing under the press takes drags
  if (!d.dragging) {
    glm::vec2 moved = pos - d.pressPosition;
    float threshold = static_cast<float>(pixelDragThreshold);
    if (moved.x * moved.x + moved.y * moved.y < threshold * threshold) return;
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
    if (!Holds(pointerId, data)) return;
    d.dragging = true;
    // A drag that is not the pressed object's own ends the press: no click follows.
    if (SceneObject* press = d.pointerPress.Get(); press && press != drag) {
      Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
      if (!Holds(pointerId, data)) return;
      d.eligibleForClick = false;
      d.pointerPress = nullptr;
    }
  }
  if (SceneObject* still = d.pointerDrag.Get()) Execute<IDragHandler>(still, [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::PointerUp(glm::vec2 pos, int pointerId) {
  if (!isActiveAndEnabled()) return;
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return;  // no press seen (it came while disabled)
  auto data = it->second;
  PointerEventData& d = *data;
  d.delta = pos - d.position;
  d.position = pos;
  d.pointerCurrentRaycast = RaycastFront(pos);
  SceneObject* over = d.pointerCurrentRaycast.gameObject.Get();
  d.pointerEnter = over;

  if (SceneObject* press = d.pointerPress.Get())
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
  if (!Holds(pointerId, data)) return;
  SceneObject* clickTarget = GetEventHandler<IPointerClickHandler>(over);
  SceneObject* press = d.pointerPress.Get();
  if (press && press == clickTarget && d.eligibleForClick) {
    Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
  } else if (d.dragging && over) {
    ExecuteHierarchy<IDropHandler>(over, [&](IDropHandler& h) { h.OnDrop(d); });
  }
  if (d.dragging)
    if (SceneObject* drag = d.pointerDrag.Get()) Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });

  d.pointerPress = nullptr;
  d.rawPointerPress = nullptr;
  d.pointerDrag = nullptr;
  d.dragging = false;
  d.eligibleForClick = false;
}

}  // namespace engine
