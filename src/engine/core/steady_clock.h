#pragma once
// The monotonic clock that watchdogs and stall limits measure with, and sleep on.
//
// Threads that wait for time to pass (the update watchdog, the transfer thread's stall
// check) take one of these instead of reading std::chrono::steady_clock, so a test can hand
// them a ManualClock and run a ten-second watchdog in the time it takes to step a few frames.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace engine {

class SteadyClock {
 public:
  using Duration = std::chrono::nanoseconds;

  virtual ~SteadyClock() = default;
  // Time since an arbitrary fixed origin; never goes back.
  virtual Duration Now() const = 0;
  // Sleeps until `d` of this clock's time has passed, or less: callers re-check their own
  // condition in a loop, so an early return is always allowed.
  virtual void SleepFor(Duration d) = 0;

  // The process's real clock (shared, never null).
  static std::shared_ptr<SteadyClock> Real();
};

// A clock that moves only when told to. Sleepers wake when it is advanced, and at the latest
// after a few real milliseconds (so a sleeper still sees a stop flag promptly).
class ManualClock : public SteadyClock {
 public:
  Duration Now() const override { return Duration(now_.load()); }
  void SleepFor(Duration d) override;
  void Advance(Duration d);

 private:
  std::atomic<int64_t> now_{0};
  std::mutex mutex_;
  std::condition_variable cv_;
};

}  // namespace engine
