#include "engine/tween/tween_runner.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

namespace {

struct State {
  uint64_t engineSerial = 0;
  Engine* engine = nullptr;
  // Engines whose frame runs the tweens (serials are never reused). A hook stays with its
  // engine: when a test's inner engine ends and the outer one is current again, the outer
  // one's hook is still there and must not be added twice.
  std::vector<uint64_t> hooked;
  std::vector<std::unique_ptr<Tween>> tweens;
  bool running = false;
  bool anyOver = false;
};

State& S() {
  static State s;
  return s;
}

// Frees the tweens that are over; their handles were cleared when they ended.
void Compact() {
  State& s = S();
  if (!s.anyOver || s.running) return;
  s.anyOver = false;
  std::erase_if(s.tweens, [](const std::unique_ptr<Tween>& t) { return !t->active(); });
}

void End(Tween* t) {
  DestroyAsset(t);
  S().anyOver = true;
}

// Binds the runner to the current engine; a new engine (tests make one each) starts empty.
State& ForCurrentEngine() {
  State& s = S();
  Engine& e = Engine::Get();
  if (s.engineSerial != e.serial()) {
    for (auto& t : s.tweens) DestroyAsset(t.get());
    s.tweens.clear();
    s.engineSerial = e.serial();
    s.engine = &e;
    if (std::find(s.hooked.begin(), s.hooked.end(), e.serial()) == s.hooked.end()) {
      e.AddStageHook(Stage::Update, &TweenRunner::RunFrame);
      s.hooked.push_back(e.serial());
    }
  }
  return s;
}

bool OnCurrentEngine() {
  Engine* e = Engine::Current();
  return e && S().engineSerial == e->serial();
}

}  // namespace

Tween& TweenRunner::Add() {
  State& s = ForCurrentEngine();
  s.tweens.push_back(std::make_unique<Tween>());
  return *s.tweens.back();
}

bool TweenRunner::Kill(Tween* tween) {
  if (!tween || !tween->active()) return false;
  tween->Kill();
  End(tween);
  Compact();
  return true;
}

size_t TweenRunner::KillAll() {
  if (!OnCurrentEngine()) return 0;
  size_t n = 0;
  for (auto& t : S().tweens)
    if (t->active()) {
      t->Kill();
      End(t.get());
      ++n;
    }
  Compact();
  return n;
}

size_t TweenRunner::ActiveCount() {
  if (!OnCurrentEngine()) return 0;
  return static_cast<size_t>(
      std::count_if(S().tweens.begin(), S().tweens.end(), [](const std::unique_ptr<Tween>& t) { return t->active(); }));
}

void TweenRunner::RunFrame() {
  if (!OnCurrentEngine()) return;
  State& s = S();
  const TimeState& time = s.engine->time();
  s.running = true;
  // By index and up to the count at the start: callbacks may add tweens (the vector grows).
  const size_t n = s.tweens.size();
  for (size_t i = 0; i < n; ++i) {
    Tween* t = s.tweens[i].get();
    if (!t->active()) continue;
    bool over = true;
    try {
      over = t->Step(t->unscaled() ? time.unscaledDeltaTime : time.deltaTime);
    } catch (const std::exception& e) {
      // One faulty tween must not stop the others (nor leave the runner marked as running).
      Log::Errorf("A tween failed and was stopped: {}", e.what());
      t->Kill();
    }
    if (over && !t->IsDestroyed()) End(t);
  }
  s.running = false;
  Compact();
}

}  // namespace engine
