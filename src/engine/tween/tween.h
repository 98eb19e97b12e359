#pragma once
// One running tween: a length in seconds, an ease, and what it drives. Each step hands the
// eased position (0 at the start, 1 at the end, beyond for eases that overshoot) to its
// update; the last update gets exactly 1. A tween bound to a target stops, without completing, as soon as the
// target is destroyed: nothing calls back into a dead object.
//
// Tweens are made by TweenRunner::Add and owned by the runner. The handle a caller keeps
// tests false once the tween completed or was killed.
#include <functional>

#include "engine/core/object.h"
#include "engine/tween/ease.h"

namespace engine {

class Tween final : public Object {
 public:
  COVE_TYPE_NAME(Tween)
  using Update = std::function<void(float eased)>;
  using Hook = std::function<void()>;

  Tween() : Object("Tween") {}

  // Set up before the first step (chainable).
  Tween& SetDuration(double seconds);
  Tween& SetEase(Ease ease);
  // On unscaled time: the tween runs while the game is paused (time scale 0).
  Tween& SetUnscaled(bool on) {
    unscaled_ = on;
    return *this;
  }
  // Stops the tween (without completing it) once `target` is destroyed.
  Tween& SetTarget(const Object* target);
  Tween& OnUpdate(Update fn) {
    update_ = std::move(fn);
    return *this;
  }
  Tween& OnComplete(Hook fn) {
    complete_ = std::move(fn);
    return *this;
  }

  double duration() const { return duration_; }
  double elapsed() const { return elapsed_; }
  Ease ease() const { return ease_; }
  bool unscaled() const { return unscaled_; }
  // Still running: neither completed nor killed.
  bool active() const { return state_ == State::Running; }

 private:
  friend class TweenRunner;
  enum class State { Running, Completed, Killed };

  // Advances by dt seconds; true when the tween is over (completed or its target died).
  bool Step(double dt);
  void Kill() { state_ = State::Killed; }

  double duration_ = 0;
  double elapsed_ = 0;
  Ease ease_ = kDefaultEase;
  EaseCurve curve_ = MakeEaseCurve(kDefaultEase);
  bool unscaled_ = false;
  bool hasTarget_ = false;
  State state_ = State::Running;
  Ref<Object> target_;
  Update update_;
  Hook complete_;
};

}  // namespace engine
