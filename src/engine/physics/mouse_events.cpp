/*
 * Compares the collider under the mouse with the one of the previous step and turns the
 * difference, together with the left button, into calls on the handlers of its object. Install
 * hooks Step into the input stage; Step asks UnderMouse for the collider and passes each message
 * to Send. The hovered and pressed colliders are kept between steps in one static State, from
 * which Forget drops a collider.
 */
#include "engine/physics/mouse_events.h"

#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/guarded.h"
#include "engine/core/input.h"
#include "engine/core/stable_sort.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"

namespace engine::MouseEvents {

namespace {

struct State {
  Engine* engine = nullptr;
  int hook = 0;
  Ref<Collider> over;
  Ref<Collider> pressed;
  std::vector<Camera*> cameras, scratch;  // kept with their capacity: asked every frame
};

State& S() {
  static State s;
  return s;
}

// Gathers the handlers as Refs before calling the first, because a handler may add, remove or
// destroy components; each is looked up and checked again just before its own call.
template <class F>
void Send(Collider* c, F&& call) {
  if (!c || !c->sceneObject()) return;
  std::vector<Ref<Component>> targets;
  for (auto& comp : c->sceneObject()->components())
    if (dynamic_cast<IMouseHandler*>(comp.get()) && comp->isActiveAndEnabled()) targets.emplace_back(comp.get());
  for (auto& ref : targets)
    if (Component* comp = ref.Get(); comp && comp->isActiveAndEnabled())
      Guarded("A mouse message", static_cast<const Component*>(comp),
              [&] { call(*dynamic_cast<IMouseHandler*>(comp)); });
}

Collider* UnderMouse() {
  glm::vec3 mouse = Input::mousePosition();
  std::vector<Camera*>& cams = S().cameras;
  cams.assign(Camera::allCameras().begin(), Camera::allCameras().end());
  StableSort(cams, S().scratch, [](Camera* a, Camera* b) { return a->depth > b->depth; });
  for (Camera* cam : cams) {
    if (!cam->isActiveAndEnabled() || !cam->pixelRect().Contains({mouse.x, mouse.y})) continue;
    RaycastHit hit;
    Ray ray = cam->ScreenPointToRay(mouse);
    float reach = cam->farClipPlane - cam->nearClipPlane;
    // The layer must be in both masks; a camera whose ray hits nothing leaves the mouse to the
    // next one.
    if (Physics::Raycast(ray, hit, reach, cam->cullingMask & Physics::kDefaultRaycastLayers)) return hit.collider.Get();
  }
  return nullptr;
}

}  // namespace

void Install() {
  Engine* e = Engine::Current();
  if (!e || S().engine == e) return;
  S() = State{};
  S().engine = e;
  S().hook = e->AddStageHook(Stage::Input, Step);
}

void Forget(const Collider* c) {
  State& s = S();
  if (s.over.Get() == c) s.over = nullptr;
  if (s.pressed.Get() == c) s.pressed = nullptr;
  // With the last collider gone the hook goes too, so a later engine installs its own.
  if (Collider::All().empty() && s.engine) {
    // The stored engine is only compared here, and used only while it is still the current one.
    if (Engine::Current() == s.engine) s.engine->RemoveStageHook(s.hook);
    s = State{};
  }
}

Collider* Hovered() { return S().over.Get(); }

void Step() {
  State& s = S();
  Collider* now = UnderMouse();
  Collider* before = s.over.Get();
  if (before != now) {
    Send(before, [](IMouseHandler& h) { h.OnMouseExit(); });
    s.over = now;
    Send(now, [](IMouseHandler& h) { h.OnMouseEnter(); });
  }
  // Read back from the state, since an exit or enter handler may have made the collider go away.
  if (Collider* o = s.over.Get()) Send(o, [](IMouseHandler& h) { h.OnMouseOver(); });
  if (Input::GetMouseButtonDown(0)) {
    s.pressed = s.over;
    Send(s.pressed.Get(), [](IMouseHandler& h) { h.OnMouseDown(); });
  }
  if (Collider* p = s.pressed.Get(); p && Input::GetMouseButton(0)) Send(p, [](IMouseHandler& h) { h.OnMouseDrag(); });
  if (Input::GetMouseButtonUp(0)) {
    // Cleared before the handlers run; the local Ref is tested again after OnMouseUp, which may
    // destroy the collider.
    Ref<Collider> p = std::exchange(s.pressed, Ref<Collider>());
    Send(p.Get(), [](IMouseHandler& h) { h.OnMouseUp(); });
    if (p && p.Get() == s.over.Get()) Send(p.Get(), [](IMouseHandler& h) { h.OnMouseUpAsButton(); });
  }
}

}  // namespace engine::MouseEvents
