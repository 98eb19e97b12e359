// KvTimerManager, Delay and the framework's repeating TimerManager on a stepped engine.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "scheduling/delay.h"
#include "scheduling/kv_timer_manager.h"
#include "scheduling/scheduling_components.h"
#include "scheduling/timer_manager.h"
#include "shell/shell.h"
#include "lua/state.h"
#include "support/lua_text.h"

namespace {

using V = std::vector<std::string>;
// Steps an engine by hand, so the time that passes is what each test passes in, and checks three
// services against it. The KvTimers tests poll one-shot timers and log which callbacks fired, the
// Delay tests watch active flags, and the TimerManager tests count TimerUpdate calls on a Ticker,
// first from C++ and then from a Lua script. Adding a component or a timer fires nothing by
// itself; it takes a later frame, or a direct call to OnUpdate or Run.
constexpr float kFrame = 1.0f / 60;

class KvTimers : public ::testing::Test {
 protected:
  KvTimer::TimerFunc Note(std::string what) {
    return [this, what](const std::any&) { log.push_back(what); };
  }
  // Declared before `engine` and so destroyed after it, which keeps it valid for callbacks the
  // engine still holds.
  std::vector<std::string> log;
  engine::Engine engine;
  // Members are initialised in declaration order, so `engine` has to stand above this line. The
  // pointer is non-owning and dangles once a test destroys the component.
  KvTimerManager* timers = engine.scene().Create("GameManager")->AddComponent<KvTimerManager>();
};

TEST_F(KvTimers, RegistersItselfAsTheInstance) {
  EXPECT_EQ(KvTimerManager::Instance(), timers);
  // Destroying the component must also clear the static instance, or later callers would get a
  // dangling pointer.
  engine.DestroyImmediate(timers);
  EXPECT_EQ(KvTimerManager::Instance(), nullptr);
}

TEST_F(KvTimers, ZeroDelayFiresOnTheFirstFrameThatAdvancesGameTime) {
  timers->SetTimer(0, Note("fired"));
  EXPECT_TRUE(log.empty()) << "never during SetTimer";
  // A frame does run here, but elapsed time stays 0 and a timer needs more than its delay: 0 > 0
  // is false.
  engine.Step(0);
  EXPECT_TRUE(log.empty()) << "game time has not moved";
  engine::Time::SetTimeScale(0);
  engine.Step(kFrame);
  EXPECT_TRUE(log.empty()) << "a time scale of 0 holds game time";
  // The zero scale stays in force until it is changed, so it has to be put back before the next
  // step can move game time.
  engine::Time::SetTimeScale(1);
  engine.Step(kFrame);
  EXPECT_EQ(log, V{"fired"});
  engine.StepFrames(3, kFrame);
  EXPECT_EQ(log, V{"fired"});
  EXPECT_EQ(timers->TimerCount(), 0u);
}

TEST_F(KvTimers, FiresOnlyOnceElapsedTimeExceedsTheDelay) {
  std::any seen;
  timers->SetTimer(
      1.0f, [&](const std::any& obj) { seen = obj; }, std::string("payload"));
  // 0.5 is exact in binary, so two steps add up to exactly 1.0 and really hit the boundary. Ten
  // steps of 0.1 might land on either side of it.
  engine.Step(0.5f);
  engine.Step(0.5f);  // elapsed == delay: not yet
  EXPECT_FALSE(seen.has_value());
  engine.Step(kFrame);
  // Fatal on failure, because any_cast on an empty value would throw. The cast also needs the
  // exact stored type, which is why the payload was wrapped in std::string.
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(std::any_cast<std::string>(seen), "payload");
}

TEST_F(KvTimers, DueTimersFireInCreationOrderAndNewOnesArePolledInTheSameWalk) {
  timers->SetTimer(0, Note("a"));
  timers->SetTimer(0, [&](const std::any&) {
    log.push_back("b");
    // Appended during the walk: polled in it, so an overdue one fires this frame.
    timers->SetTimer(-1, Note("from b, overdue"));
    // Created in this very walk, so its elapsed time is 0 and 0 > 0 fails until the next frame.
    // The timer with delay -1 passes at once, since 0 > -1, but only after "c", which stands ahead
    // of it in the list.
    timers->SetTimer(0, Note("from b, next frame"));
  });
  timers->SetTimer(0, Note("c"));
  engine.Step(kFrame);
  EXPECT_EQ(log, (V{"a", "b", "c", "from b, overdue"}));
  engine.Step(kFrame);
  EXPECT_EQ(log.back(), "from b, next frame");
}

TEST_F(KvTimers, ReleaseInsideAnotherCallbackPreventsFiring) {
  std::shared_ptr<KvTimer> victim;
  // The killer has to be created first to run first, so it captures `victim` by reference and
  // reads it when it fires, after the assignment below.
  timers->SetTimer(0, [&](const std::any&) {
    log.push_back("killer");
    timers->ReleaseTimer(victim);
  });
  victim = timers->SetTimer(0, Note("victim"));
  auto cancelled = timers->SetTimer(0, Note("cancelled"));
  // Releasing through the timer itself works like releasing through the manager: the callback does
  // not run and the entry is gone after the walk.
  cancelled->Release();
  engine.StepFrames(2, kFrame);
  EXPECT_EQ(log, V{"killer"});
  EXPECT_EQ(timers->TimerCount(), 0u);
}

TEST_F(KvTimers, AFailingCallbackLosesNoOtherTimer) {
  timers->SetTimer(0, Note("a"));
  timers->SetTimer(0, [](const std::any&) { throw std::runtime_error("boom"); });
  timers->SetTimer(0, Note("c"));
  timers->SetTimer(5, Note("later"));
  // Polled by hand: the error would otherwise leave the engine's frame half done.
  engine.mutableTime().time += 1;
  EXPECT_THROW(timers->OnUpdate(), std::runtime_error);
  EXPECT_EQ(log, V{"a"});
  EXPECT_EQ(timers->TimerCount(), 3u) << "the unpolled timers stay";
  // Game time has not moved since the failed walk. "c" fires because it was still due, and
  // afterwards only "later" is left.
  timers->OnUpdate();
  EXPECT_EQ(log, (V{"a", "c"})) << "the failed one was released: it does not fire again";
  EXPECT_EQ(timers->TimerCount(), 1u);
}

TEST(Delay, HidesTheObjectAndItsChildrenForTheDelay) {
  engine::Engine engine;
  auto* root = engine.scene().Create("root");
  auto* child = engine.scene().Create("child", root->transform());
  auto* delay = root->AddComponent<Delay>();
  delay->delayTime = 0.5f;
  EXPECT_TRUE(child->activeInHierarchy()) << "nothing happens before the first frame";
  engine.Step(0.1f);
  EXPECT_FALSE(root->activeSelf());
  // The child's own flag is cleared, not just hidden by its parent, so both flags must be set
  // again before the child can be active in the hierarchy.
  EXPECT_FALSE(child->activeSelf());
  engine.StepFrames(3, 0.1f);  // 0.4 s
  EXPECT_FALSE(root->activeSelf());
  // Two steps bring the total to about 0.6 s, so the check does not hinge on rounding at exactly
  // 0.5.
  engine.StepFrames(2, 0.1f);
  EXPECT_TRUE(root->activeSelf());
  EXPECT_TRUE(child->activeInHierarchy());
}

TEST(Delay, TemplatesSetItsDelay) {
  RegisterSchedulingComponents();
  // Registering twice must do no harm, and the type must still be found afterwards.
  RegisterSchedulingComponents();
  const engine::ComponentType* type = engine::ComponentRegistry::Get().Find("Delay");
  ASSERT_NE(type, nullptr);
  auto component = type->create();
  // Loading a field requires a resolver, but a plain number refers to no asset, so one that
  // returns null is enough.
  struct NoAssets : engine::AssetResolver {
    std::shared_ptr<engine::Object> Resolve(std::string_view, const nlohmann::json&) const override { return nullptr; }
  } none;
  ASSERT_TRUE(type->FindField("delayTime")->load(*component, 2.5, none));
  EXPECT_FLOAT_EQ(static_cast<Delay&>(*component).delayTime, 2.5f);
}

// Derives from both sides the manager needs: a component that lives on a scene object, and the
// interface whose TimerUpdate is called.
struct Ticker : engine::Component, Tessel::ITimerBehaviour {
  COVE_TYPE_NAME(Ticker)
  int calls = 0;
  void TimerUpdate() override { ++calls; }
};

TEST(TimerManager, RunsSubscribersEveryIntervalFromTheFirstFrame) {
  engine::Engine engine;
  auto* gm = engine.scene().Create("GameManager");
  auto* manager = gm->AddComponent<Tessel::TimerManager>();
  auto* a = gm->AddComponent<Ticker>();
  auto* b = gm->AddComponent<Ticker>();
  auto infoA = std::make_shared<Tessel::TimerInfo>("A", a);
  auto infoB = std::make_shared<Tessel::TimerInfo>("B", b);
  manager->AddTimerEvent(infoA);
  manager->AddTimerEvent(infoA);  // held once
  manager->AddTimerEvent(infoB);
  EXPECT_EQ(manager->Objects().size(), 2u);

  engine.Step(0.1f);  // first frame: StartTimer(1) runs at once
  EXPECT_FLOAT_EQ(manager->Interval(), 1.0f);
  EXPECT_EQ(a->calls, 1);
  EXPECT_EQ(infoA->tick, 1);
  // Only 0.9 s have passed since the first run, short of the 1 s interval. The two steps that
  // follow make it 1.1 s and bring exactly one more call.
  engine.StepFrames(9, 0.1f);
  EXPECT_EQ(a->calls, 1);
  engine.StepFrames(2, 0.1f);
  EXPECT_EQ(a->calls, 2);

  // Both tickers stand at 2 calls here. The manual Run raises only `a` to 3, because its removal
  // was taken back while `b` is stopped.
  manager->StopTimerEvent(infoB);
  manager->RemoveTimerEvent(infoA);
  manager->ResumeTimerEvent(infoA);  // undoes the removal
  manager->Run();
  EXPECT_EQ(a->calls, 3);
  EXPECT_EQ(b->calls, 2) << "stopped";
  manager->RemoveTimerEvent(infoA);
  // RemoveTimerEvent only marks the record. This Run skips it and then drops it, which leaves
  // infoB alone in the list.
  manager->Run();
  EXPECT_EQ(a->calls, 3) << "marked for removal: skipped, then removed";
  EXPECT_EQ(manager->Objects().size(), 1u);

  engine.DestroyImmediate(b);
  manager->ResumeTimerEvent(infoB);  // stop stays set
  manager->Run();                    // and a destroyed target is skipped, not a crash
  manager->StopTimer();
  EXPECT_FALSE(manager->IsInvoking("Run"));
}

// The same service as a script uses it: it adds the manager, subscribes a component that
// has TimerUpdate, and reads and sets the record's marks.
TEST(TimerManager, ScriptsSubscribeAndMarkRecords) {
  engine::Engine engine;
  RegisterSchedulingComponents();
  // Lets the script add a Ticker by name. The registry is shared beyond this test's engine, so the
  // entry is removed again at the end.
  engine::ComponentRegistry::Get().Register<Ticker>("Ticker");
  lua::State state;
  shell::BindAll(state);
  // Names without `local` become Lua globals, which is how the C++ side reads them back. pcall
  // turns each refused constructor into false plus a message, so the script itself still succeeds.
  ASSERT_TRUE(state.DoString(R"(
    local o = SceneObject.New("timers")
    tm = o:AddComponent("TimerManager")
    ticker = o:AddComponent("Ticker")
    info = TimerInfo.New("Ticker", ticker)
    tm:AddTimerEvent(info)
    tm:AddTimerEvent(info)
    ok, refused = pcall(TimerInfo.New, "x", o)
    ok2, noTarget = pcall(TimerInfo.New, "x", nil)
  )",
                             "=timers"));
  auto Global = [&](const char* name) { return testing_support::GlobalText(state.L(), name); };
  EXPECT_EQ(Global("ok"), "false");
  EXPECT_NE(Global("refused").find("has no TimerUpdate"), std::string::npos) << Global("refused");
  EXPECT_NE(Global("noTarget").find("nil or destroyed"), std::string::npos) << Global("noTarget");

  engine.Step(0.1f);  // first frame: runs at once
  auto* ticker = engine.scene().Find("timers")->GetComponent<Ticker>();
  EXPECT_EQ(ticker->calls, 1) << "subscribed once";
  ASSERT_TRUE(state.DoString(R"(
    tick = info.tick
    interval = tm.Interval
    tm:StopTimerEvent(info)
    stopped = info.stop
    info.stop = false
    tm:RemoveTimerEvent(info)
    marked = info.delete
    tm:ResumeTimerEvent(info)
  )",
                             "=marks"));
  // These steps add 1.1 s to the first run, enough for one more call. `tick` was read before them
  // and so still says 1.
  engine.StepFrames(11, 0.1f);
  EXPECT_EQ(Global("tick"), "1");
  // Lua versions print a whole-number float as "1" or "1.0", so the expected text goes through the
  // helper.
  EXPECT_EQ(Global("interval"), testing_support::AsPrinted("1.0"));
  EXPECT_EQ(Global("stopped"), "true");
  EXPECT_EQ(Global("marked"), "true");
  EXPECT_EQ(ticker->calls, 2) << "a stop cleared from the script, the removal mark taken back";

  ASSERT_TRUE(state.DoString(R"(
    assert(info.className == "Ticker" and info.target == ticker, "the record")
    info.className = "Renamed"
    tm:StopTimer()
  )",
                             "=stop"));
  // 30 steps of 0.125 s make 3.75 s, more than three intervals, so a timer still running would
  // have raised the count.
  engine.StepFrames(30, 0.125f);
  EXPECT_EQ(ticker->calls, 2) << "stopped";
  ASSERT_TRUE(state.DoString("tm:StartTimer(0.5) interval = tm.Interval renamed = info.className", "=start"));
  engine.StepFrames(10, 0.125f);  // 1.25 s: at once, after 0.5 s and after 1 s
  // The two earlier calls plus three: at the start, at 0.5 s and at 1 s. The next would be due at
  // 1.5 s, beyond the 1.25 s stepped.
  EXPECT_EQ(ticker->calls, 5);
  EXPECT_EQ(Global("interval"), "0.5");
  EXPECT_EQ(Global("renamed"), "Renamed");
  engine::ComponentRegistry::Get().Remove("Ticker");
}

}  // namespace
