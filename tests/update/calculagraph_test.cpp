#include "update/calculagraph.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Records TimeOver raises (time, HasStarted at that moment, user data) and lets a test wait.
struct Recorder {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<Clock::time_point> times;
  std::vector<bool> startedDuringCall;
  std::vector<std::string> users;
  std::shared_ptr<Calculagraph> watch;

  void Attach(const std::shared_ptr<Calculagraph>& w) {
    watch = w;
    w->TimeOver.Attach([this](const std::any& u) {
      std::lock_guard lock(mu);
      times.push_back(Clock::now());
      startedDuringCall.push_back(watch->HasStarted());
      users.push_back(std::any_cast<std::string>(u));
      cv.notify_all();
    });
  }
  bool WaitFor(size_t n, std::chrono::milliseconds limit) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, limit, [&] { return times.size() >= n; });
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
  w->SetTimeout(0);
  EXPECT_EQ(w->Timeout(), 10);
  w->SetTimeout(-3);
  EXPECT_EQ(w->Timeout(), 10);
  w->SetTimeout(90);
  EXPECT_EQ(w->Timeout(), 90) << "spans beyond a minute read back whole";
}

TEST(Calculagraph, LeftAloneFiresAfterTheTimeoutWithWatchEnded) {
  auto w = Calculagraph::Create(std::string("worker"));
  w->SetTimeout(1);
  Recorder rec;
  rec.Attach(w);
  auto started = Clock::now();
  w->Start();
  EXPECT_TRUE(w->HasStarted());
  ASSERT_TRUE(rec.WaitFor(1, 10s));
  EXPECT_GE(rec.times[0] - started, 1s) << "never before the timeout";
  EXPECT_LT(rec.times[0] - started, 6s);
  EXPECT_FALSE(rec.startedDuringCall[0]) << "OnTimeOver runs before later handlers";
  EXPECT_EQ(rec.users[0], "worker");
  EXPECT_FALSE(w->HasStarted());
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(rec.Count(), 1u) << "one raise per watch";
}

TEST(Calculagraph, RestartsKeepItQuiet) {
  auto w = Calculagraph::Create(std::string("u"));
  w->SetTimeout(2);
  Recorder rec;
  rec.Attach(w);
  w->Start();
  // Restarting well inside the timeout, for twice the timeout: never fires.
  for (int i = 0; i < 10; ++i) {
    std::this_thread::sleep_for(400ms);
    if (i % 2) w->Reset(); else w->Start();  // Start while running only restarts the clock
  }
  EXPECT_EQ(rec.Count(), 0u);
  EXPECT_TRUE(w->HasStarted());
  auto lastRestart = Clock::now();
  w->Reset();
  ASSERT_TRUE(rec.WaitFor(1, 10s));
  EXPECT_GE(rec.times[0] - lastRestart, 2s) << "counted from the last restart";
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(rec.Count(), 1u) << "one watcher: the restarts did not start more";
}

TEST(Calculagraph, StopEndsTheWatchWellBeforeTheTimeout) {
  auto w = Calculagraph::Create(std::string("u"));
  Recorder rec;
  rec.Attach(w);
  w->Start();  // timeout 10
  std::this_thread::sleep_for(500ms);
  auto stopped = Clock::now();
  w->Stop();
  EXPECT_FALSE(w->HasStarted());
  ASSERT_TRUE(rec.WaitFor(1, 10s));
  EXPECT_LT(rec.times[0] - stopped, 5s) << "raised on the way out, not at the timeout";
  EXPECT_FALSE(rec.startedDuringCall[0]);
}

TEST(Calculagraph, HandlersInAttachOrderDetachAndFailingHandler) {
  auto w = Calculagraph::Create(7);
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
  w->TimeOver.Attach([](const std::any&) { throw std::runtime_error("handler failed"); });
  add("after-throw");
  w->TimeOver.Detach(b);
  EXPECT_EQ(w->TimeOver.Count(), 5u);
  w->Start();
  w->Stop();
  for (int i = 0; i < 100 && count < 2; ++i) std::this_thread::sleep_for(50ms);
  std::this_thread::sleep_for(200ms);
  std::lock_guard lock(mu);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:7", "c:7"}));
  EXPECT_FALSE(w->HasStarted());
}

TEST(Calculagraph, OwnerMayDropTheWatchdogInsideItsHandler) {
  // The worker's pattern: on expiry, stop, detach the handler and drop the watchdog.
  std::shared_ptr<Calculagraph> owner = Calculagraph::Create(std::string("u"));
  std::weak_ptr<Calculagraph> weak = owner;
  owner->SetTimeout(1);
  std::atomic<bool> fired{false};
  Calculagraph::Event::Token token = 0;
  token = owner->TimeOver.Attach([&](const std::any&) {
    owner->Stop();
    owner->TimeOver.Detach(token);
    owner.reset();
    fired = true;
  });
  owner->Start();
  for (int i = 0; i < 200 && !fired; ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(fired);
  for (int i = 0; i < 100 && !weak.expired(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(weak.expired()) << "freed once the watcher is done with it";
}

TEST(Calculagraph, StartNeedsSharedOwnership) {
  Calculagraph onStack(std::string("u"));
  EXPECT_THROW(onStack.Start(), std::logic_error);
  EXPECT_FALSE(onStack.HasStarted());
}

}  // namespace
