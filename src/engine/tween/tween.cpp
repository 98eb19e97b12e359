#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

namespace engine {

Tween& Tween::SetDuration(double seconds) {
  duration_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
  return *this;
}

Tween& Tween::SetEase(Ease ease) {
  if (ease != ease_) {
    ease_ = ease;
    curve_ = MakeEaseCurve(ease);
  }
  return *this;
}

Tween& Tween::SetTarget(const Object* target) {
  target_ = Ref<Object>(const_cast<Object*>(target));
  hasTarget_ = target != nullptr;
  return *this;
}

bool Tween::Step(double dt) {
  if (state_ != State::Running) return true;
  if (hasTarget_ && !target_) {
    state_ = State::Killed;
    return true;
  }
  elapsed_ += std::max(0.0, dt);
  const bool done = elapsed_ >= duration_;
  // A finished tween lands exactly on its end, whatever the curve's rounding.
  const float eased = done ? 1.0f : curve_.seek(static_cast<float>(elapsed_ / duration_), true);
  if (update_) update_(eased);
  if (state_ != State::Running) return true;  // killed from its own update
  if (!done) return false;
  state_ = State::Completed;
  // Taken out before the call: whatever the hook holds (a script function) is released right
  // after it ran, once, even if the tween object lives on a little.
  Hook complete = std::move(complete_);
  update_ = nullptr;
  if (complete && (!hasTarget_ || target_)) complete();
  return true;
}

}  // namespace engine
