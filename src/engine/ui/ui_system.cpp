#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"

namespace engine {

namespace {

struct State {
  std::vector<Canvas*> canvases;
  std::vector<EventSystem*> systems;
  Engine* engine = nullptr;
  int inputHook = 0;
  int layoutHook = 0;
};

State& S() {
  static State s;
  return s;
}

void RunInput() {
  if (EventSystem* es = EventSystem::current()) es->ProcessQueued();
  else EventSystem::DropQueued();
}

void RunLayout() {
  auto canvases = S().canvases;  // layout may enable or disable canvases
  for (Canvas* c : canvases)
    if (std::find(S().canvases.begin(), S().canvases.end(), c) != S().canvases.end() && c->isRootCanvas())
      c->UpdateLayout();
}

void Install() {
  State& s = S();
  Engine* e = Engine::Current();
  if (!e || s.engine == e) return;
  s.engine = e;
  s.inputHook = e->AddStageHook(Stage::Input, RunInput);
  s.layoutHook = e->AddStageHook(Stage::Layout, RunLayout);
}

void UninstallWhenIdle() {
  State& s = S();
  if (!s.canvases.empty() || !s.systems.empty() || !s.engine) return;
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
  S().canvases.push_back(canvas);
  Install();
}

void Remove(Canvas* canvas) {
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

const std::vector<Canvas*>& Canvases() { return S().canvases; }
const std::vector<EventSystem*>& EventSystems() { return S().systems; }

}  // namespace UiSystem

}  // namespace engine
