// Routines: first step at once, the waits, nesting, stop with the component.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

using namespace engine;

namespace {

// Runs coroutines on a real Engine and checks, through counters and the order of strings in trace,
// when each part of a body runs. StartRoutine on host executes the body up to its first wait;
// engine.Step then resumes it. The bodies write through reference or pointer parameters, so the
// test's locals must outlive the last Step that can resume them.
struct Host : Component {};

class Routines : public ::testing::Test {
 protected:
  // Comes first because members are initialized in order: obj needs the engine's scene, and host
  // needs obj.
  Engine engine;
  SceneObject* obj = engine.scene().Create("host");
  Host* host = obj->AddComponent<Host>();
  std::vector<std::string> trace;
};

TEST_F(Routines, FirstStepRunsBeforeStartReturns) {
  auto r = [](std::vector<std::string>& t) -> Routine {
    t.push_back("step1");
    co_await NextFrame{};
    t.push_back("step2");
  };
  host->StartRoutine(r(trace));
  trace.push_back("returned");
  engine.Step(0.1f);
  EXPECT_EQ(trace, (std::vector<std::string>{"step1", "returned", "step2"}));
}

TEST_F(Routines, NextFrameStartedInUpdateWaitsAFrame) {
  int resumed = 0;
  struct Starter : Component {
    int* resumed;
    bool done = false;
    void OnUpdate() override {
      if (done) return;
      done = true;
      // The pointer is a parameter, copied into the coroutine's frame; a capture would live in the
      // temporary closure, gone before the second Step resumes the body.
      StartRoutine([](int* n) -> Routine {
        co_await NextFrame{};
        ++*n;
      }(resumed));
    }
  };
  auto* s = obj->AddComponent<Starter>();
  s->resumed = &resumed;
  engine.Step(0.1f);  // start + update: routine starts, waits
  EXPECT_EQ(resumed, 0);
  engine.Step(0.1f);
  EXPECT_EQ(resumed, 1);
}

TEST_F(Routines, EndOfFrameRunsAfterLateUpdate) {
  struct Late : Component {
    std::vector<std::string>* t;
    void OnLateUpdate() override { t->push_back("late"); }
  };
  obj->AddComponent<Late>()->t = &trace;
  engine.Step(0.1f);
  trace.clear();
  host->StartRoutine([](std::vector<std::string>& t) -> Routine {
    co_await EndOfFrame{};
    t.push_back("eof");
  }(trace));
  engine.Step(0.1f);
  EXPECT_EQ(trace, (std::vector<std::string>{"late", "eof"}));
}

TEST_F(Routines, TimedWaitsFollowTheirClock) {
  int game = 0, real = 0;
  host->StartRoutine([](int& n) -> Routine {
    co_await WaitForSeconds{0.5};
    ++n;
  }(game));
  host->StartRoutine([](int& n) -> Routine {
    co_await WaitForSecondsRealtime{0.5};
    ++n;
  }(real));
  Time::SetTimeScale(0);
  // Six frames of 0.1 s make 0.6 s, past the 0.5 s wait, but at scale 0 the game clock gains
  // nothing.
  for (int i = 0; i < 6; ++i) engine.Step(0.1f);
  EXPECT_EQ(game, 0) << "time scale 0 stops game time";
  EXPECT_EQ(real, 1);
  Time::SetTimeScale(1);
  for (int i = 0; i < 6; ++i) engine.Step(0.1f);
  EXPECT_EQ(game, 1);
}

TEST_F(Routines, ConditionAndChildRoutines) {
  bool flag = false;
  auto child = [](std::vector<std::string>& t) -> Routine {
    t.push_back("child");
    co_await NextFrame{};
    t.push_back("child done");
  };
  auto instant = [](std::vector<std::string>& t) -> Routine {
    t.push_back("instant");
    co_return;
  };
  // Captures flag by reference, so the closure must stay a named local that outlives each resume.
  auto parent = [&](std::vector<std::string>& t) -> Routine {
    co_await instant(t);
    t.push_back("after instant");
    WaitUntil flagged{[&] { return flag; }};
    co_await flagged;
    t.push_back("flag");
    co_await child(t);
    t.push_back("parent done");
  };
  auto h = host->StartRoutine(parent(trace));
  EXPECT_EQ(trace, (std::vector<std::string>{"instant", "after instant"}));
  engine.Step(0.1f);
  flag = true;
  engine.Step(0.1f);
  // One Step both sees the flag and enters the child; the next finishes child and parent with no
  // frame between.
  EXPECT_EQ(trace.back(), "child");
  engine.Step(0.1f);
  EXPECT_EQ(trace.back(), "parent done");
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(Routines, StopOnDestroyAndDeactivate) {
  int ticks = 0;
  auto loop = [](int& n) -> Routine {
    for (;;) {
      ++n;
      co_await NextFrame{};
    }
  };
  auto h = host->StartRoutine(loop(ticks));
  engine.Step(0.1f);
  EXPECT_EQ(ticks, 2);
  obj->SetActive(false);
  engine.Step(0.1f);
  EXPECT_EQ(ticks, 2);
  EXPECT_FALSE(h.IsRunning());
  obj->SetActive(true);
  h = host->StartRoutine(loop(ticks));
  engine.DestroyImmediate(host);
  engine.Step(0.1f);
  // Two ticks came from the first routine and one from the second's immediate first step; none
  // follows the destroy.
  EXPECT_EQ(ticks, 3);
  LogCapture cap;
  auto* other = engine.scene().Create("o");
  other->SetActive(false);
  auto* c = other->AddComponent<Host>();
  EXPECT_FALSE(c->StartRoutine(loop(ticks)));
  EXPECT_TRUE(cap.Contains("Routine not started"));
}

TEST_F(Routines, RoutineMayStopItself) {
  int after = 0;
  RoutineHandle self;
  auto r = [](Host* h, RoutineHandle& me, int& n) -> Routine {
    // me refers to self, which is assigned only after StartRoutine returns; without this wait
    // StopRoutine would get a handle not yet set.
    co_await NextFrame{};
    h->StopRoutine(me);
    co_await NextFrame{};
    ++n;
  };
  self = host->StartRoutine(r(host, self, after));
  engine.StepFrames(3, 0.1f);
  EXPECT_EQ(after, 0);
  EXPECT_FALSE(self.IsRunning());
}

TEST_F(Routines, ErrorsAreLogged) {
  LogCapture cap;
  host->StartRoutine([]() -> Routine {
    co_await NextFrame{};
    // Thrown after a wait, so it surfaces inside Step, which has to log it and return normally.
    throw std::runtime_error("boom");
  }());
  engine.Step(0.1f);
  EXPECT_TRUE(cap.Has(LogLevel::Error, "Routine failed: boom"));
}

}  // namespace
