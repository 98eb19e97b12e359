/*
 * Provides a shared real clock and a manual clock that Advance moves forward, waking its sleepers.
 */
#include "engine/core/steady_clock.h"

#include <thread>

namespace engine {

namespace {

class RealClock : public SteadyClock {
 public:
  Duration Now() const override {
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
  }
  void SleepFor(Duration d) override { std::this_thread::sleep_for(d); }
};

}  // namespace

std::shared_ptr<SteadyClock> SteadyClock::Real() {
  static const std::shared_ptr<SteadyClock> real = std::make_shared<RealClock>();
  return real;
}

void ManualClock::SleepFor(Duration d) {
  const int64_t until = now_.load() + d.count();
  std::unique_lock lock(mutex_);
  // Gives up after about 5 ms of real time even if the clock has not reached the target, so a
  // return does not prove that d has passed.
  cv_.wait_for(lock, std::chrono::milliseconds(5), [&] { return now_.load() >= until; });
}

void ManualClock::Advance(Duration d) {
  {
    // Taken so that a sleeper between testing the time and blocking cannot miss the notification.
    std::lock_guard lock(mutex_);
    now_.fetch_add(d.count());
  }
  cv_.notify_all();
}

}  // namespace engine
