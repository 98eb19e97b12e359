#pragma once
// One-shot countdowns advanced by Update: each call takes Scale off every countdown, so with
// the default scale of 1 durations count update calls.
#include <list>
#include <memory>

#include "scheduling/one_time_timer.h"

namespace ControlFlow {

class OneTimeTimerManager {
 public:
  // Starts a countdown of `t` that calls `callback` when it runs out.
  std::shared_ptr<OneTimeTimer> Start(float t, Delegate<> callback);
  // Advances every timer, oldest first, and drops the finished ones. Timers started by a
  // callback during the walk are first advanced at the next update.
  void Update();

  float Scale() const { return scale_; }
  void SetScale(float scale) { scale_ = scale; }
  size_t Count() const { return timerList_.size(); }

 private:
  std::list<std::shared_ptr<OneTimeTimer>> timerList_;  // newest first
  float scale_ = 1;
  bool updating_ = false;
};

}  // namespace ControlFlow
