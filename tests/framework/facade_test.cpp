// The facade, its controller and the start-up spine.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "framework/app_facade.h"
#include "framework/component_singleton.h"
#include "framework/controller_command.h"
#include "framework/main.h"
#include "framework/manager.h"
#include "framework/message.h"
#include "framework/noti_const.h"
#include "framework/view.h"

using namespace Tessel;

namespace {

// Checks the facade, its controller and the start-up command inside a live engine. The fixture
// gives each test a new facade and a scene object named "GameManager"; a test then registers probe
// commands, views or managers, sends messages by name and looks at what the probes noted or what
// the log captured. A command is registered as a type, not an instance, so the probe command
// counts its runs in a static field, which a test must set to zero before it relies on it.
struct Counting : ControllerCommand {
  static inline int runs = 0;
  void Execute(IMessage&) override { ++runs; }
};

// Keeps name and body of each message in order of arrival, so one comparison covers what came,
// with which body, and what did not come.
struct ListeningView : View {
  std::vector<std::string> got;
  void OnMessage(IMessage& m) override { got.push_back(m.Name() + "=" + BodyText(m.GetBody())); }
};

struct DemoManager : Manager {
  COVE_TYPE_NAME(DemoManager)
};
// A second manager type, so that a lookup can use a registered name with the wrong type.
struct OtherManager : Manager {
  COVE_TYPE_NAME(OtherManager)
};

struct Loading : ComponentSingleton<Loading> {
  COVE_TYPE_NAME(Loading)
};

class Framework : public ::testing::Test {
 protected:
  // Members are built before this body runs, so the facade already exists when the object is
  // created.
  Framework() { engine.scene().Create("GameManager"); }
  // Runs before the members are destroyed, so the facade is shut down while the engine still
  // exists.
  ~Framework() override { AppFacade::Shutdown(); }
  engine::Engine engine;
  // The comma expression first shuts down a facade left by an earlier test, then binds to the new
  // instance. It must stay below the engine, as members are built in the order of declaration.
  AppFacade& facade = (AppFacade::Shutdown(), AppFacade::Instance());
};

// The start-up command is used up by its first run: "StartUp" is registered on a new facade and
// gone afterwards, while "DispatchMessage" has appeared. The second call therefore leaves the
// count of log lines at 1.
TEST_F(Framework, StartingTwiceRunsStartUpOnce) {
  EXPECT_TRUE(facade.HasCommand("StartUp"));
  engine::LogCapture cap;
  facade.StartUp();
  EXPECT_FALSE(facade.HasCommand("StartUp"));
  EXPECT_TRUE(facade.HasCommand("DispatchMessage"));
  EXPECT_EQ(cap.Count("StartUp: done"), 1u);
  facade.StartUp();
  EXPECT_EQ(cap.Count("StartUp: done"), 1u);
}

TEST_F(Framework, MainStartsTheFacadeOnItsFirstFrame) {
  engine::LogCapture cap;
  engine.scene().Create("Main")->AddComponent<Main>();
  // Adding the component alone must not start anything; the start waits for the step below.
  EXPECT_FALSE(cap.Contains("StartUp: done"));
  engine.Step(0.016f);
  EXPECT_TRUE(cap.Contains("StartUp: done"));
}

TEST_F(Framework, AddManagerKeepsTheFirstEntry) {
  facade.AddManager<DemoManager>("Demo");
  auto* first = facade.GetManager<DemoManager>("Demo");
  ASSERT_NE(first, nullptr);
  facade.AddManager<DemoManager>("Demo");
  EXPECT_EQ(facade.GetManager<DemoManager>("Demo"), first);
  EXPECT_EQ(facade.AppGameManager()->GetComponents<DemoManager>().size(), 1u);
  EXPECT_EQ(facade.GetManager<DemoManager>("Missing"), nullptr);
  // A name that is not registered gives null, but a registered name asked for with another type
  // throws, so the two mistakes can be told apart.
  EXPECT_THROW(facade.GetManager<OtherManager>("Demo"), std::runtime_error);
  facade.RemoveManager("Demo");
  EXPECT_EQ(facade.GetManager<DemoManager>("Demo"), nullptr);
}

TEST_F(Framework, ViewRegistrationKeepsOneCopyOfEachName) {
  auto* view = engine.scene().Create("v")->AddComponent<ListeningView>();
  Controller::Instance().RegisterViewCommand(view, {"A", "B"});
  // Overlaps the first registration: A and B are already there, so only C is appended and the
  // order stays.
  Controller::Instance().RegisterViewCommand(view, {"A", "B", "C"});
  EXPECT_EQ(Controller::Instance().ViewCommands(view), (std::vector<std::string>{"A", "B", "C"}));
  Controller::Instance().RemoveViewCommand(view, {"B"});
  EXPECT_EQ(Controller::Instance().ViewCommands(view), (std::vector<std::string>{"A", "C"}));
}

TEST_F(Framework, CommandWinsOverViewsAndNamesMatchExactly) {
  auto* view = engine.scene().Create("v")->AddComponent<ListeningView>();
  view->RegisterMessage(view, {"Both", NotiConst::UPDATE_PROGRESS});
  Counting::runs = 0;
  facade.RegisterCommand("Both", CommandTypeOf<Counting>());
  facade.SendMessageCommand("Both", std::string("x"));
  EXPECT_EQ(Counting::runs, 1);
  EXPECT_TRUE(view->got.empty()) << "views are collected only without a command";
  // The constant's text is "UpdateProcess", unlike its identifier UPDATE_PROGRESS. The message
  // spelled like the identifier matches nothing and leaves no entry in the list.
  facade.SendMessageCommand("UpdateProcess", std::string("1,2"));
  facade.SendMessageCommand("UpdateProgress", std::string("lost"));
  EXPECT_EQ(view->got, (std::vector<std::string>{"UpdateProcess=1,2"}));
  facade.SendMessageCommand("Nobody");  // dropped silently
}

// Counts its calls where a destroyed instance cannot take them with it.
struct CountingView : View {
  static inline int calls = 0;
  void OnMessage(IMessage&) override { ++calls; }
};

TEST_F(Framework, DestroyedViewsAreNotCalled) {
  CountingView::calls = 0;
  auto* dead = engine.scene().Create("v")->AddComponent<CountingView>();
  dead->RegisterMessage(dead, {"A"});
  auto* live = engine.scene().Create("w")->AddComponent<ListeningView>();
  live->RegisterMessage(live, {"A"});
  // The view is destroyed without being unregistered first, and at once rather than at the end of
  // a frame, so the next message meets a registration whose view is gone.
  engine.DestroyImmediate(dead->sceneObject());
  facade.SendMessageCommand("A", std::string("x"));  // must not touch the dead view
  EXPECT_EQ(CountingView::calls, 0);
  EXPECT_EQ(live->got, (std::vector<std::string>{"A=x"})) << "the views still registered get the message";
}

TEST_F(Framework, SecondSingletonComponentIsReportedAndIgnored) {
  engine::LogCapture cap;
  auto* first = engine.scene().Create("a")->AddComponent<Loading>();
  engine.scene().Create("b")->AddComponent<Loading>();
  // The repeat is reported when the second component is added, before the test has asked for the
  // instance.
  EXPECT_TRUE(cap.Has(engine::LogLevel::Error, "Repeat XComponentSingletonLoading"));
  EXPECT_EQ(Loading::Instance(), first);
  engine.DestroyImmediate(first->sceneObject());
  EXPECT_NE(Loading::Instance(), nullptr) << "a destroyed instance is looked up again";
}

// Has a type of its own that is never added to a scene, so the lookup has nothing to find.
struct Absent : ComponentSingleton<Absent> {
  COVE_TYPE_NAME(Absent)
};

TEST_F(Framework, MissingSingletonLogsAndYieldsNone) {
  engine::LogCapture cap;
  EXPECT_EQ(Absent::Instance(), nullptr);
  EXPECT_TRUE(cap.Has(engine::LogLevel::Error, "An instance of Absent is needed in the scene, but there is none."));
}

// Needs no engine or facade. An absent body and an absent type are both written as the word null,
// each in its own line of the text.
TEST(Message, TextForm) {
  Message m("UpdateStart", std::string("3"));
  EXPECT_EQ(m.ToString(), "Notification Name: UpdateStart\nBody:3\nType:null");
  Message none("X", Body{}, std::string("t"));
  EXPECT_EQ(none.ToString(), "Notification Name: X\nBody:null\nType:t");
}

}  // namespace
