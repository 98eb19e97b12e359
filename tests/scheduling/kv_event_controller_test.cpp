// The string-keyed listener table and its static front.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "scheduling/kv_event.h"
#include "scheduling/kv_event_controller.h"
#include "scheduling/kv_event_dispatcher.h"

using ControlFlow::Delegate;

namespace {

// A free function and a member of an unrelated struct cannot capture the fixture's log, so they
// reach it through this pointer. SetUp points it at the current test's log, since each test runs
// on its own fixture object.
std::vector<std::string>* g_log;
void FreeListener(int v) { g_log->push_back("free" + std::to_string(v)); }

struct Target {
  std::string name;
  void OnHit(int v) { g_log->push_back(name + std::to_string(v)); }
};

class Events : public ::testing::Test {
 protected:
  void SetUp() override { g_log = &log; }
  std::vector<std::string> log;
  KvEventController events;
};

using V = std::vector<std::string>;

TEST_F(Events, TriggerOfAnUnknownNameDoesNothing) {
  EXPECT_NO_THROW(events.TriggerEvent("nobody"));
  EXPECT_NO_THROW(events.TriggerEvent("nobody", 1, std::string("x")));
  // The triggers above must not leave an empty entry behind for a name that nobody listens to.
  EXPECT_FALSE(events.ContainsEvent("nobody"));
}

TEST_F(Events, ListenersOfEveryArityRunInRegistrationOrder) {
  events.AddEventListener("zero", [&] { log.push_back("z1"); });
  events.AddEventListener("zero", [&] { log.push_back("z2"); });
  events.AddEventListener("four", [&](int a, const std::string& b, double c, bool d) {
    log.push_back(std::to_string(a) + b + std::to_string(static_cast<int>(c)) + (d ? "t" : "f"));
  });
  // This listener takes the string by value and the one before it by const reference, yet both
  // share one event. Only the underlying types count as the signature, not how a listener receives
  // them.
  events.AddEventListener("four", [&](int, std::string, double, bool) { log.push_back("second"); });
  events.TriggerEvent("zero");
  // The argument types are deduced here and have to match the listeners'. A bare literal would not
  // be deduced as a std::string, so the string is built explicitly.
  events.TriggerEvent("four", 1, std::string("b"), 3.0, true);
  // Named types convert the arguments (a literal becomes the listeners' std::string).
  events.TriggerEvent<int, std::string, double, bool>("four", 2, "c", 4, false);
  EXPECT_EQ(log, (V{"z1", "z2", "1b3t", "second", "2c4f", "second"}));
}

TEST_F(Events, RemovingTheLastListenerRemovesTheName) {
  // The delegate is kept in a variable so that the removal compares equal to the registration. A
  // lambda written out again is a different handler, as the later removal of a fresh one shows.
  Delegate<int> handler = [&](int v) { log.push_back(std::to_string(v)); };
  events.AddEventListener("e", handler);
  EXPECT_TRUE(events.ContainsEvent("e"));
  events.RemoveEventListener("e", handler);
  EXPECT_FALSE(events.ContainsEvent("e"));
  EXPECT_TRUE(events.TheRouter().empty());
  events.TriggerEvent("e", 1);
  EXPECT_TRUE(log.empty());
  // Removing from an unknown name, or a handler never added, changes nothing.
  events.AddEventListener("e", handler);
  events.RemoveEventListener("e", Delegate<int>([](int) {}));
  events.RemoveEventListener("other", handler);
  // One registration is left: neither of the two removals above matched it, and neither threw.
  EXPECT_EQ(events.TheRouter().at("e")->Count(), 1u);
}

TEST_F(Events, AnErroringListenerDoesNotStopTheOthers) {
  events.AddEventListener("e", [&](int) { log.push_back("a"); });
  events.AddEventListener("e", [&](int) -> void { throw std::runtime_error("boom"); });
  // An int is not derived from std::exception, so the guard around each listener has to catch
  // everything, not only standard exceptions.
  events.AddEventListener("e", [&](int) -> void { throw 42; });
  events.AddEventListener("e", [&](int) { log.push_back("d"); });
  EXPECT_NO_THROW(events.TriggerEvent("e", 1));
  EXPECT_EQ(log, (V{"a", "d"}));
}

TEST_F(Events, DoubleRegistrationRunsTwiceAndRemoveTakesTheLastOne) {
  Target a{"a"}, b{"b"};
  // Member and function-pointer handlers compare equal when made again.
  events.AddEventListener("e", Delegate<int>(&a, &Target::OnHit));
  events.AddEventListener("e", Delegate<int>(&b, &Target::OnHit));
  events.AddEventListener("e", Delegate<int>(&a, &Target::OnHit));
  events.AddEventListener("e", &FreeListener);
  events.AddEventListener("e", &FreeListener);
  events.TriggerEvent("e", 1);
  EXPECT_EQ(log, (V{"a1", "b1", "a1", "free1", "free1"}));
  log.clear();
  // The order is a, b, a, free, free. This removal takes the third entry and the next one takes
  // the fifth, leaving a, b, free.
  events.RemoveEventListener("e", Delegate<int>(&a, &Target::OnHit));
  events.RemoveEventListener("e", &FreeListener);
  events.TriggerEvent("e", 2);
  EXPECT_EQ(log, (V{"a2", "b2", "free2"})) << "the last registration of a goes, the first stays";
}

TEST_F(Events, ATriggerRunsTheListenersItStartedWith) {
  // Both delegates are declared before the listener that captures them by reference, and they have
  // to outlive the trigger that uses them.
  Delegate<> late = [&] { log.push_back("late"); };
  Delegate<> second = [&] { log.push_back("second"); };
  events.AddEventListener("e", [&] {
    log.push_back("first");
    // The removed listener still runs in this trigger and the added one does not, so the walk
    // works on the listeners as they stood at its start. The table itself changes at once: after
    // the cleanup the name is gone.
    events.RemoveEventListener("e", second);
    events.AddEventListener("e", late);
    events.Cleanup();  // drops the name and all its listeners mid-trigger
  });
  events.AddEventListener("e", second);
  events.TriggerEvent("e");
  EXPECT_EQ(log, (V{"first", "second"}));
  EXPECT_FALSE(events.ContainsEvent("e"));
}

TEST_F(Events, CleanupSparesPermanentNames) {
  // Marking works on the name alone, so it can come before or after the first listener is added.
  events.MarkAsPermanent(KvEvent::BTEvent::MAP_CREATE_SELF);
  events.MarkAsPermanent("later");  // marked before it has listeners
  events.MarkAsPermanent("later");  // duplicates are harmless
  events.AddEventListener(KvEvent::BTEvent::MAP_CREATE_SELF, [&] { log.push_back("self"); });
  events.AddEventListener(KvEvent::BTEvent::BT_DIED, [&] { log.push_back("died"); });
  events.AddEventListener("later", [&] { log.push_back("later"); });
  events.Cleanup();
  // The literal finds the event that was added through the constant: names are compared by their
  // text.
  EXPECT_TRUE(events.ContainsEvent("MAP_CREATE_SELF"));
  EXPECT_TRUE(events.ContainsEvent("later"));
  EXPECT_FALSE(events.ContainsEvent("BT_DIED"));
  events.TriggerEvent("MAP_CREATE_SELF");
  events.TriggerEvent("later");
  events.TriggerEvent("BT_DIED");
  EXPECT_EQ(log, (V{"self", "later"}));
}

TEST_F(Events, MixedSignaturesAreRefusedAtTheCallThatMixesThem) {
  events.AddEventListener("e", [&](int v) { log.push_back(std::to_string(v)); });
  // The message is meant to lead to the mistake, so the test looks for the operation, the event's
  // name and the signature already in use.
  try {
    events.AddEventListener("e", [&](const std::string&) { log.push_back("never"); });
    FAIL() << "a second signature was accepted";
  } catch (const std::invalid_argument& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("AddEventListener"), std::string::npos) << what;
    EXPECT_NE(what.find("\"e\""), std::string::npos) << what;
    EXPECT_NE(what.find("void (int)"), std::string::npos) << what;
  }
  // Removal is as strict as adding: a float handler can never have been registered on an int
  // event, so it is refused rather than ignored.
  EXPECT_THROW(events.RemoveEventListener("e", [](float) {}), std::invalid_argument);
  // A trigger with other types is skipped silently; the int listener is still there.
  events.TriggerEvent("e", std::string("x"));
  // Having no argument is a mismatch too. Of the three triggers only the one with an int reaches
  // the listener.
  events.TriggerEvent("e");
  events.TriggerEvent("e", 5);
  EXPECT_EQ(log, (V{"5"}));
}

TEST_F(Events, DispatcherSharesOneTable) {
  KvEventDispatcher::AddEventListener("shared", [&](int v) { log.push_back(std::to_string(v)); });
  KvEventDispatcher::TriggerEvent("shared", 3);
  EXPECT_TRUE(KvEventDispatcher::Controller().ContainsEvent("shared"));
  // The table behind the static functions outlives this test, and the listener refers to this
  // test's log. Without the cleanup it would stay registered with a dangling reference.
  KvEventDispatcher::Cleanup();
  KvEventDispatcher::TriggerEvent("shared", 4);
  EXPECT_EQ(log, (V{"3"}));
  EXPECT_TRUE(KvEventDispatcher::TheRouter().empty());
}

}  // namespace
