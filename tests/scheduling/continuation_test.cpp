// Continuations, their waits and tasks, one-time signals and manual-reset events.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "scheduling/continuation.h"

namespace {

using namespace ControlFlow;
using V = std::vector<std::string>;

// Runs coroutine routines through Continuation and records what they do in `log`, so a test can
// compare the exact order of steps, callbacks and resumptions. Start runs a routine up to its
// first wait; the routine then goes on when the test calls a signal, sets an event, updates the
// timers or lets child routines finish. Resumption happens on the caller's stack, so the new
// entries are already in `log` when Call, SetIsSet or Update returns. Start takes the routine,
// then the completion callback, then the exit callback, and a continuation ends through one of the
// two. The last test exercises OneTimeSignal without any routine.
class Continuations : public ::testing::Test {
 protected:
  // The action copies `what` but reaches `log` through the fixture pointer, so it must not be
  // called after the test object is gone.
  Action Note(std::string what) {
    return [this, what] { log.push_back(what); };
  }
  // Notes its start, waits for `signal`, notes its end.
  SteppedRoutine Waiter(std::string name, OneTimeSignal<> signal) {
    // Both parameters are taken by value because a coroutine keeps its parameters in its frame: a
    // reference to a temporary name would dangle after the first suspension. The copied signal
    // shares its registrations with the test's own, which is why the tests can call and query
    // theirs.
    log.push_back(name + " start");
    co_yield Continuation::WaitForSignal(signal);
    log.push_back(name + " end");
  }
  SteppedRoutine Instant(std::string name) {
    log.push_back(name + " start");
    log.push_back(name + " end");
    // The co_return makes this a coroutine although it never waits; without it the function would
    // be an ordinary one that lacks a return value.
    co_return;
  }
  V log;
  // Moves only when a test calls Update(), and each call counts one unit off a countdown.
  OneTimeTimerManager timers;
};

// With no wait in the routine, Start runs it to its end and calls the completion callback before
// handing back the continuation. The exit callback stays silent, both then and on the later
// Exit().
TEST_F(Continuations, StartOfARoutineThatFinishesAtOnceCompletesBeforeReturning) {
  auto c = Continuation::Start(Instant("r"), Note("complete"), Note("exit"));
  EXPECT_EQ(log, (V{"r start", "r end", "complete"}));
  EXPECT_TRUE(c->IsComplete());
  c->Exit();  // already complete: nothing runs
  Continuation::ExitContinuation(nullptr);
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(Continuations, SignalsResumeSynchronouslyAndCarryValues) {
  OneTimeSignal<> go;
  OneTimeSignal<int, std::string> two;
  OneTimeSignal<int, int, int, int> four;
  // The lambda is kept in a named variable because a coroutine lambda's captures live in the
  // closure object, not in the coroutine frame. The closure must outlive each later resumption.
  auto body = [&]() -> SteppedRoutine {
    log.push_back("a");
    co_yield Continuation::WaitForSignal(go);
    log.push_back("b");
    // The delegate receives the signal's values before the routine resumes: Call(7, "x") logs
    // "x7", and only then is the next wait installed.
    Delegate<int, std::string> onTwo([&](int n, const std::string& s) { log.push_back(s + std::to_string(n)); });
    co_yield Continuation::WaitForSignal<int, std::string>(two, onTwo);
    Delegate<int, int, int, int> onFour(
        [&](int a, int b, int c, int d) { log.push_back(std::to_string(a + b + c + d)); });
    co_yield Continuation::WaitForSignal<int, int, int, int>(four, onFour);
    log.push_back("c");
  };
  auto c = Continuation::Start(body(), Note("complete"));
  EXPECT_EQ(log, V{"a"});
  go.Call();
  EXPECT_EQ(log, (V{"a", "b"})) << "the next step runs inside Call";
  go.Call();  // one-time: nothing registered any more
  two.Call(7, "x");
  // The sum 1+2+3+4 gives "10". The routine then resumes, logs "c" and completes, all inside this
  // one Call.
  four.Call(1, 2, 3, 4);
  EXPECT_EQ(log, (V{"a", "b", "x7", "10", "c", "complete"}));
  EXPECT_TRUE(c->IsComplete());
}

TEST_F(Continuations, ExitWhileWaitingOnASignalDetachesTheWait) {
  OneTimeSignal<> signal;
  auto c = Continuation::Start(Waiter("w", signal), Note("complete"), Note("exit"));
  EXPECT_FALSE(signal.IsEmpty());
  c->Exit();
  EXPECT_TRUE(signal.IsEmpty()) << "the resume action was removed";
  signal.Call();
  c->Exit();
  EXPECT_EQ(log, (V{"w start", "exit"})) << "exit callback once, no resume";
  // IsComplete() is true after an exit as well as after a normal finish, so it can't tell the two
  // apart; the callbacks can.
  EXPECT_TRUE(c->IsComplete());
}

TEST_F(Continuations, ExitWhileWaitingOnSecondsClearsTheCountdown) {
  // The completion callback is passed as nullptr just to reach the third argument, the exit
  // callback.
  auto c = Continuation::Start(Continuation::WaitForSecondsTask(3, timers, Note("timed out")), nullptr, Note("exit"));
  timers.Update();
  c->Exit();
  // One of the three updates has already happened, so five more would take a surviving countdown
  // well past its end and log "timed out".
  for (int i = 0; i < 5; ++i) timers.Update();
  EXPECT_EQ(log, V{"exit"});
  EXPECT_EQ(timers.Count(), 0u) << "the cleared countdown was dropped";
  // Left alone, the same task resumes after three updates.
  Continuation::Start(Continuation::WaitForSecondsTask(3, timers, Note("timed out")));
  // The handle returned by Start was not kept, yet the task still resumes: its registration with
  // `timers` is enough to keep it going.
  timers.Update();
  timers.Update();
  EXPECT_EQ(log, V{"exit"});
  timers.Update();
  EXPECT_EQ(log, (V{"exit", "timed out"}));
}

TEST_F(Continuations, AnyOfResumesWhenTheSecondFinishesFirstAndExitsTheOthers) {
  OneTimeSignal<> s1, s2, s3;
  auto parent = [&]() -> SteppedRoutine {
    std::vector<SteppedRoutine> children;
    children.push_back(Waiter("1", s1));
    children.push_back(Waiter("2", s2));
    children.push_back(Waiter("3", s3));
    Wait any = Continuation::WaitForAnyContinuation(std::move(children));
    co_yield std::move(any);
    log.push_back("parent resumed");
  };
  auto c = Continuation::Start(parent());
  EXPECT_EQ(log, (V{"1 start", "2 start", "3 start"}));
  // This single call finishes child 2, exits children 1 and 3 and resumes the parent before it
  // returns. The missing "1 end" and "3 end" show that an exited child does not run the rest of
  // its body.
  s2.Call();
  EXPECT_EQ(log, (V{"1 start", "2 start", "3 start", "2 end", "parent resumed"}));
  EXPECT_TRUE(s1.IsEmpty() && s3.IsEmpty()) << "the others were exited";
  s1.Call();
  s3.Call();
  EXPECT_EQ(log.size(), 5u);
  EXPECT_TRUE(c->IsComplete());
}

// Creating a child routine does not run it. The group starts its children in list order and stops
// as soon as one has finished, so "2 start" is not logged and `s` never gets a registration.
TEST_F(Continuations, AnyOfWhoseFirstFinishesAtOnceNeverStartsTheOthers) {
  OneTimeSignal<> s;
  auto parent = [&]() -> SteppedRoutine {
    std::vector<SteppedRoutine> children;
    children.push_back(Instant("1"));
    children.push_back(Waiter("2", s));
    children.push_back(Instant("3"));
    Wait any = Continuation::WaitForAnyContinuation(std::move(children));
    co_yield std::move(any);
    log.push_back("parent resumed");
  };
  auto c = Continuation::Start(parent(), Note("complete"));
  EXPECT_EQ(log, (V{"1 start", "1 end", "parent resumed", "complete"}));
  EXPECT_TRUE(s.IsEmpty());
}

// The children finish in the order 2, 3, 1, which differs from the list order, so the group has to
// track how many are left and not just watch the last one in the list.
TEST_F(Continuations, AllOfResumesOnceAfterTheLastChild) {
  OneTimeSignal<> s1, s3;
  auto parent = [&]() -> SteppedRoutine {
    std::vector<SteppedRoutine> children;
    children.push_back(Waiter("1", s1));
    children.push_back(Instant("2"));
    children.push_back(Waiter("3", s3));
    Wait all = Continuation::WaitForAllContinuation(std::move(children));
    co_yield std::move(all);
    log.push_back("parent resumed");
  };
  auto c = Continuation::Start(parent());
  s3.Call();
  // Children 2 and 3 are done here but child 1 still waits, so the parent must not have moved.
  EXPECT_EQ(std::count(log.begin(), log.end(), "parent resumed"), 0);
  s1.Call();
  EXPECT_EQ(log, (V{"1 start", "2 start", "2 end", "3 start", "3 end", "1 end", "parent resumed"}));
  EXPECT_TRUE(c->IsComplete());
}

TEST_F(Continuations, ExitingAParentExitsItsChildren) {
  OneTimeSignal<> s1, s2, s3;
  auto parent = [&]() -> SteppedRoutine {
    // The second argument is the child's own exit callback. The parent is started without
    // callbacks, so "child exit" can only come from the child.
    Wait next = Continuation::WaitForNextContinuation(Waiter("child", s1), Note("child exit"));
    co_yield std::move(next);
    log.push_back("never");
  };
  auto c = Continuation::Start(parent());
  c->Exit();
  EXPECT_TRUE(s1.IsEmpty());
  EXPECT_EQ(log, (V{"child start", "child exit"}));

  // Both rounds use the same two signals. That works because exiting the first group empties them
  // before the second group registers.
  for (bool all : {false, true}) {
    std::vector<SteppedRoutine> children;
    children.push_back(Waiter("a", s2));
    children.push_back(Waiter("b", s3));
    // `kids` is a by-value parameter, so the moved children live in the group's frame until they
    // are handed to the wait.
    auto group = [&, all](std::vector<SteppedRoutine> kids) -> SteppedRoutine {
      // Named first: GCC 12 destroys a conditional's temporary twice inside co_yield.
      Wait wait = all ? Continuation::WaitForAllContinuation(std::move(kids))
                      : Continuation::WaitForAnyContinuation(std::move(kids));
      co_yield std::move(wait);
      log.push_back("never");
    };
    Continuation::Start(group(std::move(children)))->Exit();
    EXPECT_TRUE(s2.IsEmpty() && s3.IsEmpty()) << (all ? "all-of" : "any-of");
  }
}

// An empty group has no child whose end could resume the parent, so it must count as finished at
// once or the routine would hang.
TEST_F(Continuations, EmptyAnyOfAndAllOfResumeAtOnce) {
  auto body = [&]() -> SteppedRoutine {
    Wait any = Continuation::WaitForAnyContinuation({});
    co_yield std::move(any);
    log.push_back("after any");
    Wait all = Continuation::WaitForAllContinuation({});
    co_yield std::move(all);
    log.push_back("after all");
  };
  auto c = Continuation::Start(body());
  EXPECT_EQ(log, (V{"after any", "after all"}));
  EXPECT_TRUE(c->IsComplete());
}

TEST_F(Continuations, AManualResetEventSetTwiceResumesEachWaiterOnce) {
  ManualResetEvent eve(false);
  auto waiter = [&](std::string name) -> SteppedRoutine {
    co_yield Continuation::WaitForManualResetEvent(eve);
    log.push_back(name);
  };
  Continuation::Start(waiter("first"));
  Continuation::Start(Continuation::WaitForManualResetEventTask(eve, Note("task")));
  EXPECT_TRUE(log.empty());
  eve.SetIsSet(true);
  // The first set resumed and dropped both waiters, so the second finds nobody to resume.
  eve.SetIsSet(true);
  EXPECT_EQ(log, (V{"first", "task"}));
  Continuation::Start(waiter("late"));
  EXPECT_EQ(log.back(), "late") << "already set: continues at once";
  eve.SetIsSet(false);
  Continuation::Start(waiter("after reset"));
  // The three entries are "first", "task" and "late". Resetting the event makes new waiters block
  // again, so "after reset" is not among them yet.
  EXPECT_EQ(log.size(), 3u);
  eve.SetIsSet(true);
  EXPECT_EQ(log.back(), "after reset");
}

TEST_F(Continuations, SignalTasksCallTheirCallbacks) {
  OneTimeSignal<> zero;
  OneTimeSignal<int, int, int> three;
  Continuation::Start(Continuation::SignalTask(zero, Note("zero")), Note("zero done"));
  Continuation::Start(Continuation::SignalTask<int, int, int>(
                          three, [&](int a, int b, int c) { log.push_back(std::to_string(a * b * c)); }),
                      Note("three done"));
  // The signal's callback runs before the task completes, hence "zero" ahead of "zero done". The
  // same holds below, where 2*3*4 gives "24".
  zero.Call();
  three.Call(2, 3, 4);
  EXPECT_EQ(log, (V{"zero", "zero done", "24", "three done"}));
}

TEST_F(Continuations, YieldingNoWaitAndErrorsInAStepReachTheCaller) {
  auto empty = []() -> SteppedRoutine { co_yield nullptr; };
  try {
    // The null wait is met in the first step, so the error leaves through Start itself. The name
    // set here ends up in the message.
    Continuation::Start(empty().Named("EmptyYield"));
    FAIL() << "a null wait was accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Continuation yield return null : EmptyYield");
  }

  OneTimeSignal<> signal;
  auto failing = [&]() -> SteppedRoutine {
    co_yield Continuation::WaitForSignal(signal);
    throw std::runtime_error("step failed");
  };
  auto c = Continuation::Start(failing(), Note("complete"));
  EXPECT_THROW(signal.Call(), std::runtime_error) << "the signal's caller hears of it";
  // A step that throws leaves its continuation incomplete and calls no completion callback.
  EXPECT_FALSE(c->IsComplete());
  EXPECT_TRUE(log.empty());
}

TEST_F(Continuations, ARoutineMayExitItsOwnContinuation) {
  std::shared_ptr<Continuation> self;
  OneTimeSignal<> signal;
  auto body = [&]() -> SteppedRoutine {
    // This wait has to come before self->Exit(): `self` is assigned only when Start returns, so a
    // step run inside Start would find it null.
    co_yield Continuation::WaitForSignal(signal);
    self->Exit();  // inside its own step: the frame must outlive this line
    log.push_back("rest of the step");
    // Exit() has already called the exit callback, but the running step carries on to this point.
    // That is why "exit" precedes "rest of the step" in the log.
    co_yield Continuation::WaitForSignal(signal);
    log.push_back("never");
  };
  self = Continuation::Start(body(), Note("complete"), Note("exit"));
  signal.Call();
  EXPECT_EQ(log, (V{"exit", "rest of the step"}));
  EXPECT_TRUE(signal.IsEmpty()) << "the second wait was not installed";
  // A wait action may exit, too.
  auto viaYield = []() -> SteppedRoutine {
    // The action is handed the continuation itself, so it can exit during Start, before the caller
    // holds any handle.
    Wait exitAtOnce = Continuation::Yield([](Continuation& c) { c.Exit(); });
    co_yield std::move(exitAtOnce);
  };
  EXPECT_TRUE(Continuation::Start(viaYield())->IsComplete());
}

TEST_F(Continuations, AnAbandonedWaitFreesItsContinuation) {
  // Weak pointers watch the continuations without keeping them alive. Start's returned handle dies
  // at the end of each statement below, which leaves the signals and the event as the holders.
  std::vector<std::weak_ptr<Continuation>> weak;
  {
    OneTimeSignal<> signal;
    OneTimeSignal<int> typed;
    ManualResetEvent eve;
    // A routine of our own reaches the signal through a pointer: one that kept a copy in its
    // frame would form a cycle with it, freed only when the wait resumes or exits.
    auto waitOn = [](OneTimeSignal<>* s) -> SteppedRoutine { co_yield Continuation::WaitForSignal(*s); };
    auto parent = [&]() -> SteppedRoutine {
      Wait next = Continuation::WaitForNextContinuation(waitOn(&signal));
      co_yield std::move(next);
    };
    auto onEvent = [&]() -> SteppedRoutine { co_yield Continuation::WaitForManualResetEvent(eve); };
    weak.push_back(Continuation::Start(waitOn(&signal)));
    weak.push_back(Continuation::Start(parent()));
    weak.push_back(Continuation::Start(Continuation::SignalTask(signal, Note("never"))));
    weak.push_back(Continuation::Start(Continuation::SignalTask<int>(typed, [](int) {})));
    weak.push_back(Continuation::Start(onEvent()));
    for (auto& w : weak) EXPECT_FALSE(w.expired()) << "the signal holds its waiters";
  }
  // Leaving the block destroyed the signals and the event, and with them the resume actions that
  // held the continuations. The printed index tells which kind of wait leaked.
  for (size_t i = 0; i < weak.size(); ++i) EXPECT_TRUE(weak[i].expired()) << i;
}

TEST(OneTimeSignal, ConnectRemoveAndCallOnce) {
  OneTimeSignal<int> signal;
  std::vector<int> got;
  Delegate<int> a = [&](int v) { got.push_back(v); };
  Delegate<int> b = [&](int v) { got.push_back(v * 10); };
  signal.Connect(a);
  signal.Connect(b);
  signal.Connect(a);
  // The registrations are now a, b. Had the first one been removed, the order would be b, a and
  // Call(1) would give 10 before 1.
  signal.Remove(a);                                 // the last registration of a
  signal.Connect([&](int) { signal.Connect(a); });  // connected during Call: waits for the next
  signal.Call(1);
  EXPECT_EQ(got, (std::vector<int>{1, 10}));
  // Only the `a` connected during the first Call is left, so this adds a single 2.
  signal.Call(2);
  EXPECT_EQ(got, (std::vector<int>{1, 10, 2}));
  EXPECT_TRUE(signal.IsEmpty());
  signal.Connect(a);
  signal.Clear();
  signal.Call(3);
  EXPECT_EQ(got.size(), 3u);
}

}  // namespace
