#pragma once
// A one-shot callback after a delay in game seconds, polled by KvTimerManager every frame.
#include <any>
#include <functional>

class KvTimer {
 public:
  using TimerFunc = std::function<void(const std::any& obj)>;

  // Starts now: the delay counts from the current game time.
  KvTimer(float time, TimerFunc func, std::any obj);

  // Cancels: the timer never fires afterwards and is dropped at the next poll.
  void Release() { released_ = true; }
  bool IsReleased() const { return released_; }
  // Fires now (when there is a callback) and releases.
  void Execution();
  // One poll; true asks the manager to drop the timer. Fires once the game time elapsed
  // since creation is strictly greater than the delay, so a delay of 0 waits for game time
  // to move on.
  bool Update();
  // The same against a game time read once by the caller (the manager, for its whole walk).
  bool Update(float now);

 private:
  bool released_ = false;
  float time_;
  TimerFunc func_;
  std::any obj_;
  float beginTime_;
};
