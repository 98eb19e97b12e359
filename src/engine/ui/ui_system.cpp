/*
 * Keeps the lists of registered canvases, event systems and graphics, and ties the UI to the
 * engine's input and layout stages. The first canvas or event system added installs both stage
 * hooks and removing the last takes them out; graphics alone don't keep them. The input hook hands
 * queued events to the current event system, and the layout hook settles layout before it rebuilds
 * meshes.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/core/scene_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"

namespace engine {

namespace {

// The pointers are not owned, so an object must be removed before it is destroyed. A non-null
// engine means the hooks are installed on it.
struct State {
  std::vector<Canvas*> canvases;
  std::vector<EventSystem*> systems;
  std::vector<Graphic*> graphics;
  unsigned long long canvasVersion = 0;
  unsigned long long graphicsVersion = 0;
  Engine* engine = nullptr;
  int inputHook = 0;
  int layoutHook = 0;
};

State& S() {
  static State s;
  return s;
}

void RunInput() {
  // With no current event system the queue is emptied, so stale input can't reach one enabled
  // later.
  if (EventSystem* es = EventSystem::current())
    es->ProcessQueued();
  else
    EventSystem::DropQueued();
}

// Rebuilds the meshes of the tree's graphics that changed (mesh modifiers run here).
void RebuildMeshes(Transform* t) {
  SceneObject* o = t->sceneObject();
  // An inactive object ends the walk for its whole branch.
  if (!o || !o->activeInHierarchy()) return;
  for (const auto& c : o->components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled()) g->mesh();
  for (Transform* child : t->children()) RebuildMeshes(child);
}

void RunLayout() {
  LayoutGroup::RebuildDirtyGroups();
  // A copy, as layout may enable or disable canvases; kept from frame to frame so that a
  // steady frame allocates nothing here.
  static std::vector<Canvas*> canvases;
  canvases = S().canvases;
  // Compares addresses only, so it can be asked about a canvas that is already gone; it must come
  // before any call on the pointer. If laying out A disables B, B is still in the copy but gets
  // skipped.
  auto alive = [](Canvas* c) { return std::find(S().canvases.begin(), S().canvases.end(), c) != S().canvases.end(); };
  for (Canvas* c : canvases)
    if (alive(c) && c->isRootCanvas()) c->UpdateLayout();
  // A second pass, so that meshes are built only after every root canvas has its layout.
  for (Canvas* c : canvases)
    if (alive(c) && c->isRootCanvas()) RebuildMeshes(c->transform());
}

void Install() {
  State& s = S();
  Engine* e = Engine::Current();
  // Runs on each Add, so a second canvas must not hook again. With no engine yet, nothing is
  // recorded and a later Add retries.
  if (!e || s.engine == e) return;
  s.engine = e;
  s.inputHook = e->AddStageHook(Stage::Input, RunInput);
  s.layoutHook = e->AddStageHook(Stage::Layout, RunLayout);
}

void UninstallWhenIdle() {
  State& s = S();
  if (!s.canvases.empty() || !s.systems.empty() || !s.engine) return;
  // If another engine is current, the recorded one may no longer exist, so it is forgotten without
  // being touched.
  if (Engine::Current() == s.engine) {
    s.engine->RemoveStageHook(s.inputHook);
    s.engine->RemoveStageHook(s.layoutHook);
  }
  s.engine = nullptr;
  EventSystem::DropQueued();
}

}  // namespace

namespace UiSystem {

void Add(Canvas* canvas) {
  ++S().canvasVersion;
  S().canvases.push_back(canvas);
  Install();
}

void Remove(Canvas* canvas) {
  ++S().canvasVersion;
  std::erase(S().canvases, canvas);
  UninstallWhenIdle();
}

void Add(EventSystem* system) {
  S().systems.push_back(system);
  Install();
}

void Remove(EventSystem* system) {
  std::erase(S().systems, system);
  UninstallWhenIdle();
}

void Add(Graphic* graphic) {
  ++S().graphicsVersion;
  auto& list = S().graphics;
  // Remembering the slot lets Remove find the graphic without a search.
  graphic->registryIndex_ = list.size();
  list.push_back(graphic);
}

void Remove(Graphic* graphic) {
  auto& list = S().graphics;
  size_t i = graphic->registryIndex_;
  // A graphic that isn't registered, or was already removed, fails this test and leaves the
  // version alone.
  if (i >= list.size() || list[i] != graphic) return;
  ++S().graphicsVersion;
  // The last graphic fills the gap: removing A from [A, B, C] gives [C, B], with C now at index 0.
  list[i] = list.back();
  list[i]->registryIndex_ = i;
  list.pop_back();
  // Must come last: when the graphic is itself the final entry, the lines above write its index
  // again.
  graphic->registryIndex_ = SIZE_MAX;
}

// This is the live list, which Add and Remove change; copy it before running code that may enable
// or disable graphics.
const std::vector<Graphic*>& Graphics() { return S().graphics; }
unsigned long long canvasVersion() { return S().canvasVersion; }
unsigned long long graphicsVersion() { return S().graphicsVersion; }

const std::vector<Canvas*>& Canvases() { return S().canvases; }
const std::vector<EventSystem*>& EventSystems() { return S().systems; }

}  // namespace UiSystem

}  // namespace engine
