/*
 * Counts down by the deltas its caller passes and keeps the callback in a one-time signal, which
 * both firing and clearing leave empty for the next Start.
 */
#include "scheduling/one_time_timer.h"

#include <stdexcept>
#include <utility>

namespace ControlFlow {

std::shared_ptr<OneTimeTimer> OneTimeTimer::Create() { return std::make_shared<OneTimeTimer>(Private{}); }

std::function<void()> OneTimeTimer::Start(float duration, Delegate<> callback) {
  isRunning_ = true;
  countDown_ = duration;
  if (!signal_.IsEmpty()) throw std::logic_error("一次性的定时器，回调非空");
  signal_.Connect(std::move(callback));
  return [weak = weak_from_this()] {
    if (auto timer = weak.lock()) timer->Clear();
  };
}

void OneTimeTimer::Clear() {
  isRunning_ = false;
  countDown_ = 0;
  signal_.Clear();
}

bool OneTimeTimer::Update(float delta) {
  if (!isRunning_) return true;
  countDown_ -= delta;
  if (countDown_ > 0) return false;
  // Reset before the call, so that a callback which calls Start again keeps its new countdown.
  isRunning_ = false;
  countDown_ = 0;
  signal_.Call();
  return true;
}

}  // namespace ControlFlow
