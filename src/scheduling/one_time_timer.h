#pragma once
// A one-shot countdown advanced by explicit Update calls. Made through Create (or
// OneTimeTimerManager::Start) so that its cancel action can tell when it is gone.
#include <functional>
#include <memory>

#include "scheduling/one_time_signal.h"

namespace ControlFlow {

class OneTimeTimer : public std::enable_shared_from_this<OneTimeTimer> {
 public:
  static std::shared_ptr<OneTimeTimer> Create();

  OneTimeTimer(const OneTimeTimer&) = delete;
  OneTimeTimer& operator=(const OneTimeTimer&) = delete;

  // Arms the timer and returns an action that cancels it (calls Clear). Arming a timer that
  // still holds a callback throws std::logic_error; running state and countdown are set anyway.
  std::function<void()> Start(float duration, Delegate<> callback);
  // Stops the timer: not running, countdown 0, callback dropped.
  void Clear();

  // True while not running. A paused timer held by a manager is dropped at the next update
  // without firing.
  bool Pause() const { return !isRunning_; }
  void SetPause(bool pause) { isRunning_ = !pause; }
  float CountDown() const { return countDown_; }

  // One step; true means finished (fired, cleared or paused) and may be removed.
  bool Update(float delta);

 private:
  struct Private {};

 public:
  explicit OneTimeTimer(Private) {}  // use Create

 private:
  bool isRunning_ = false;
  float countDown_ = 0;
  OneTimeSignal<> signal_;
};

}  // namespace ControlFlow
