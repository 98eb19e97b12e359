// Countdowns advanced by explicit updates.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "scheduling/one_time_timer_manager.h"

namespace {

using ControlFlow::OneTimeTimer;
using ControlFlow::OneTimeTimerManager;
using V = std::vector<std::string>;

TEST(OneTimeTimer, CountsUpdatesAtTheDefaultScale) {
  OneTimeTimerManager manager;
  int zero = 0, three = 0;
  manager.Start(0, [&] { ++zero; });
  // Each update takes 1 off at the default scale: 3, 2, 1, 0. It fires on reaching zero, at the
  // third update.
  manager.Start(3, [&] { ++three; });
  manager.Update();
  EXPECT_EQ(zero, 1) << "duration 0 fires at the first update";
  manager.Update();
  EXPECT_EQ(three, 0);
  manager.Update();
  EXPECT_EQ(three, 1);
  EXPECT_EQ(manager.Count(), 0u);
  manager.Update();
  EXPECT_EQ(zero + three, 2);
}

TEST(OneTimeTimer, ArmingTwiceWithoutClearThrows) {
  auto timer = OneTimeTimer::Create();
  int fired = 0;
  timer->Start(5, [&] { ++fired; });
  try {
    // The refused call has already replaced the countdown when it throws, so 5 becomes 2, but its
    // callback is never connected.
    timer->Start(2, [&] { fired += 10; });
    FAIL() << "armed twice";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "一次性的定时器，回调非空");
  }
  EXPECT_FLOAT_EQ(timer->CountDown(), 2) << "the countdown of the second arming stays";
  // 2 less 1.5 leaves 0.5, so the timer is not finished and returns false. The next 0.5 brings it
  // to zero and it returns true.
  EXPECT_FALSE(timer->Update(1.5f));
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(timer->Update(0.5f));
  EXPECT_EQ(fired, 1) << "only the first callback was connected";
  // Once fired the signal is empty, so it may be armed again; the cancel action clears it.
  auto cancel = timer->Start(1, [&] { fired += 100; });
  cancel();
  // Cancelling disconnects the callback but leaves the countdown running, so the timer still
  // reports that it finished.
  EXPECT_TRUE(timer->Update(1));
  EXPECT_EQ(fired, 1);
}

TEST(OneTimeTimer, PausedTimersAreDroppedWithoutFiring) {
  OneTimeTimerManager manager;
  int fired = 0;
  auto paused = manager.Start(2, [&] { ++fired; });
  auto kept = manager.Start(2, [&] { fired += 10; });
  // Pausing does not suspend a managed timer for later. The next update drops it for good.
  paused->SetPause(true);
  EXPECT_TRUE(paused->Pause());
  manager.Update();
  EXPECT_EQ(manager.Count(), 1u);
  paused->SetPause(false);  // too late: the manager let go of it
  manager.Update();
  EXPECT_EQ(fired, 10);
}

TEST(OneTimeTimer, ScaleZeroFreezesEveryCountdown) {
  OneTimeTimerManager manager;
  int fired = 0;
  manager.Start(1, [&] { ++fired; });
  manager.Start(0.5f, [&] { ++fired; });
  manager.SetScale(0);
  for (int i = 0; i < 10; ++i) manager.Update();
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(manager.Count(), 2u);
  // At scale 0.5 the countdown of 0.5 ends at the first update, and the countdown of 1 goes to 0.5
  // and ends at the second.
  manager.SetScale(0.5f);
  manager.Update();
  EXPECT_EQ(fired, 1);
  manager.Update();
  EXPECT_EQ(fired, 2);
}

TEST(OneTimeTimer, OldestFirstAndTimersStartedDuringTheWalkWaitForTheNextUpdate) {
  OneTimeTimerManager manager;
  V log;
  manager.Start(0, [&] { log.push_back("old"); });
  manager.Start(0, [&] {
    log.push_back("new");
    manager.Start(0, [&] { log.push_back("started in walk"); });
  });
  manager.Update();
  EXPECT_EQ(log, (V{"old", "new"}));
  EXPECT_EQ(manager.Count(), 1u);
  manager.Update();
  EXPECT_EQ(log.back(), "started in walk");
  // A callback that updates its own manager is refused instead of corrupting the walk.
  manager.Start(0, [&] { manager.Update(); });
  manager.Start(5, [] {});
  // The inner update throws from within a callback, and the exception passes through the outer
  // update to this caller.
  EXPECT_THROW(manager.Update(), std::logic_error);
}

}  // namespace
