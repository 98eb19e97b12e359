/*
 * Checks a watchdog that raises TimeOver when it is not restarted within its timeout, and also
 * when it is stopped. The watcher works on a thread of its own, while the timed tests move a
 * manual clock by hand: Pass advances it in steps and sleeps briefly so that the watcher can
 * follow. Recorder attaches a handler that stores each raise under a lock, and its WaitFor moves
 * the clock until enough have come. All tests share one clock that only goes forward, so times are
 * compared as differences and never as absolute values.
 */
#include "update/calculagraph.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Every watch runs on a manual clock: the test moves time, the watcher follows.
std::shared_ptr<engine::ManualClock> clock_ = std::make_shared<engine::ManualClock>();
std::shared_ptr<Calculagraph> Watchdog(std::any userdata) { return Calculagraph::Create(std::move(userdata), clock_); }

// Moves the clock in steps of `step` (giving the watcher a moment of real time after each)
// until `done` or `span` has passed.
template <class Done>
void Pass(engine::SteadyClock::Duration span, Done done, engine::SteadyClock::Duration step = 100ms) {
  // The condition is tested before each step, so nothing moves if it already holds. A span of 400
  // ms at the default step makes four advances.
  for (engine::SteadyClock::Duration gone{}; gone < span && !done(); gone += step) {
    clock_->Advance(step);
    std::this_thread::sleep_for(1ms);
  }
}

// Records TimeOver raises (clock time, HasStarted at that moment, user data) and lets a test wait.
struct Recorder {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<engine::SteadyClock::Duration> times;
  std::vector<bool> startedDuringCall;
  std::vector<std::string> users;
  std::shared_ptr<Calculagraph> watch;

  void Attach(const std::shared_ptr<Calculagraph>& w) {
    watch = w;
    w->TimeOver.Attach([this](const std::any& u) {
      std::lock_guard lock(mu);
      times.push_back(clock_->Now());
      startedDuringCall.push_back(watch->HasStarted());
      // any_cast throws on another type, so a Recorder fits only watchdogs whose user data is a
      // std::string.
      users.push_back(std::any_cast<std::string>(u));
      cv.notify_all();
    });
  }
  // Moves the clock until the n-th raise (at most `limit` of clock time).
  bool WaitFor(size_t n, engine::SteadyClock::Duration limit) {
    // Count takes mu itself, so the clock is moved before the lock below is taken; a std::mutex
    // must not be locked twice by one thread. The wait of up to 2 s that follows is real time, for
    // a watcher that has yet to catch up.
    Pass(limit, [&] { return Count() >= n; });
    std::unique_lock lock(mu);
    return cv.wait_for(lock, 2s, [&] { return times.size() >= n; });
  }
  size_t Count() {
    std::lock_guard lock(mu);
    return times.size();
  }
};

TEST(Calculagraph, DefaultsAndTimeoutSetter) {
  auto w = Calculagraph::Create(std::string("u"));
  EXPECT_EQ(w->Timeout(), 10);
  EXPECT_FALSE(w->HasStarted());
  EXPECT_EQ(w->TimeOver.Count(), 1u) << "OnTimeOver is attached at construction";
  // Zero and negative timeouts are ignored and leave the old value in place.
  w->SetTimeout(0);
  EXPECT_EQ(w->Timeout(), 10);
  w->SetTimeout(-3);
  EXPECT_EQ(w->Timeout(), 10);
  w->SetTimeout(90);
  EXPECT_EQ(w->Timeout(), 90) << "spans beyond a minute read back whole";
}

TEST(Calculagraph, LeftAloneFiresAfterTheTimeoutWithWatchEnded) {
  auto w = Watchdog(std::string("worker"));
  w->SetTimeout(10);
  Recorder rec;
  rec.Attach(w);
  auto started = clock_->Now();
  w->Start();
  EXPECT_TRUE(w->HasStarted());
  ASSERT_TRUE(rec.WaitFor(1, 20s));
  EXPECT_GE(rec.times[0] - started, 10s) << "never before the timeout";
  EXPECT_LT(rec.times[0] - started, 13s) << "checked once a second";
  EXPECT_FALSE(rec.startedDuringCall[0]) << "OnTimeOver runs before later handlers";
  EXPECT_EQ(rec.users[0], "worker");
  EXPECT_FALSE(w->HasStarted());
  Pass(
      15s, [] { return false; }, 500ms);
  EXPECT_EQ(rec.Count(), 1u) << "one raise per watch";
}

TEST(Calculagraph, RestartsKeepItQuiet) {
  auto w = Watchdog(std::string("u"));
  w->SetTimeout(2);
  Recorder rec;
  rec.Attach(w);
  w->Start();
  // Restarting well inside the timeout, for twice the timeout: never fires.
  for (int i = 0; i < 10; ++i) {
    // Ten rounds of 400 ms make 4 s, twice the timeout, yet no gap between restarts comes near 2
    // s.
    Pass(400ms, [] { return false; });
    if (i % 2)
      w->Reset();
    else
      w->Start();  // Start while running only restarts the clock
  }
  EXPECT_EQ(rec.Count(), 0u);
  EXPECT_TRUE(w->HasStarted());
  auto lastRestart = clock_->Now();
  w->Reset();
  ASSERT_TRUE(rec.WaitFor(1, 10s));
  EXPECT_GE(rec.times[0] - lastRestart, 2s) << "counted from the last restart";
  Pass(3s, [] { return false; });
  EXPECT_EQ(rec.Count(), 1u) << "one watcher: the restarts did not start more";
}

TEST(Calculagraph, StopEndsTheWatchWellBeforeTheTimeout) {
  auto w = Watchdog(std::string("u"));
  Recorder rec;
  rec.Attach(w);
  w->Start();  // timeout 10
  Pass(500ms, [] { return false; });
  auto stopped = clock_->Now();
  w->Stop();
  EXPECT_FALSE(w->HasStarted());
  ASSERT_TRUE(rec.WaitFor(1, 10s));
  // Stop also raises TimeOver. The timeout is still the default 10 s and only 0.5 s had passed, so
  // a raise within 5 s cannot be the timeout.
  EXPECT_LT(rec.times[0] - stopped, 5s) << "raised on the way out, not at the timeout";
  EXPECT_FALSE(rec.startedDuringCall[0]);
}

TEST(Calculagraph, StartFromItsOwnHandlerWatchesAgain) {
  auto w = Watchdog(std::string("u"));
  w->SetTimeout(2);
  Recorder rec;
  rec.Attach(w);
  std::atomic<int> restarts{0};
  w->TimeOver.Attach([&](const std::any&) {
    // fetch_add returns the value before the addition, so the first two raises restart the watch
    // and the third does not, giving three in all.
    if (restarts.fetch_add(1) < 2) w->Start();
  });
  w->Start();
  ASSERT_TRUE(rec.WaitFor(3, 30s)) << "a Start inside the handler is a watch like any other";
  EXPECT_GE(rec.times[1] - rec.times[0], 2s);
  EXPECT_GE(rec.times[2] - rec.times[1], 2s);
  EXPECT_FALSE(w->HasStarted()) << "the third raise was not restarted";
  Pass(5s, [] { return false; });
  EXPECT_EQ(rec.Count(), 3u);
}

TEST(Calculagraph, HandlersInAttachOrderDetachAndFailingHandler) {
  auto w = Watchdog(7);
  w->SetTimeout(1);
  std::mutex mu;
  std::vector<std::string> calls;
  std::atomic<int> count{0};
  auto add = [&](std::string name) {
    return w->TimeOver.Attach([&, name](const std::any& u) {
      std::lock_guard lock(mu);
      calls.push_back(name + ":" + std::to_string(std::any_cast<int>(u)));
      ++count;
    });
  };
  add("a");
  auto b = add("b");
  add("c");
  // The exception ends the round of handlers, so "after-throw" is never called, and it must not
  // escape from the watcher.
  w->TimeOver.Attach([](const std::any&) { throw std::runtime_error("handler failed"); });
  add("after-throw");
  w->TimeOver.Detach(b);
  // Six handlers were attached, counting the built-in OnTimeOver, and one was detached.
  EXPECT_EQ(w->TimeOver.Count(), 5u);
  w->Start();
  w->Stop();
  Pass(5s, [&] { return count >= 2; });
  // Gives a wrong extra call time to appear before the list is compared.
  Pass(1s, [] { return false; });
  std::lock_guard lock(mu);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:7", "c:7"}));
  EXPECT_FALSE(w->HasStarted());
}

TEST(Calculagraph, OwnerMayDropTheWatchdogInsideItsHandler) {
  // The worker's pattern: on expiry, stop, detach the handler and drop the watchdog.
  std::shared_ptr<Calculagraph> owner = Watchdog(std::string("u"));
  std::weak_ptr<Calculagraph> weak = owner;
  owner->SetTimeout(1);
  std::atomic<bool> fired{false};
  // Captured by reference, because Attach returns the value only after the lambda has been made.
  Calculagraph::Event::Token token = 0;
  token = owner->TimeOver.Attach([&](const std::any&) {
    owner->Stop();
    owner->TimeOver.Detach(token);
    // This drops the test's last owning pointer while the handler is still running, so the watcher
    // must hold one of its own until the call returns.
    owner.reset();
    fired = true;
  });
  owner->Start();
  Pass(5s, [&] { return fired.load(); });
  ASSERT_TRUE(fired);
  // The watcher lets go on its own thread, so the test polls for up to about 1 s of real time.
  for (int i = 0; i < 100 && !weak.expired(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(weak.expired()) << "freed once the watcher is done with it";
}

TEST(Calculagraph, StartNeedsSharedOwnership) {
  // The object is not held by a shared_ptr, so Start must throw and leave the watch unstarted.
  Calculagraph onStack(std::string("u"));
  EXPECT_THROW(onStack.Start(), std::logic_error);
  EXPECT_FALSE(onStack.HasStarted());
}

}  // namespace
