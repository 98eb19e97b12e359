// The black-screen transition driven from Lua on the virtual clock, and the animator search
// the scripts use to find its animation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/animator.h"
#include "engine/ui/rect_transform.h"
#include "lua/binder.h"
#include "lua/state.h"
#include "shell/shell.h"
#include "support/lua_text.h"
#include "ui/qie_ping.h"

using namespace engine;
using testing_support::GlobalText;

namespace {

// A quarter second is exact in binary, so dividing an Op's seconds by it gives a whole frame
// count, such as 0.5 / 0.25 = 2, and the cast to int loses nothing.
constexpr float kStep = 0.25f;

// A transition like the package's template: "heiping" and "heiping2" one second each on
// the animator of "heiping/heiping", the whole object starting inactive.
class QiePingTest : public ::testing::Test {
 protected:
  QiePingTest() {
    shell::BindAll(lua_);
    root_ = Rect("QiePing", nullptr);
    SceneObject* holder = Rect("heiping", root_);
    SceneObject* black = Rect("heiping", holder);
    auto* a = black->AddComponent<Animator>();
    a->clips = {Clip("heiping"), Clip("heiping2")};
    a->layers = {AnimatorLayer{"Base Layer", "", {{"heiping", "", 1}, {"heiping2", "", 1}}}};
    qp_ = root_->AddComponent<Tessel::QiePing>();
    lua::Push(lua_.L(), qp_);
    lua_setglobal(lua_.L(), "qp");
    // note('one') is evaluated with the Lua arguments and only builds a closure; 'one' reaches the
    // log when the transition calls it. The closure looks up the global log at that moment, so a
    // test may replace the table between cases.
    Run("log = {} function note(s) return function() log[#log + 1] = s end end");
  }
  // The instance pointer is static and would outlast the scene held by engine_. The destructor
  // body runs before the members are destroyed, so the pointer is cleared while the widget still
  // exists.
  ~QiePingTest() override { Tessel::QiePing::SetInstance(nullptr); }
  SceneObject* Rect(const char* name, SceneObject* parent) {
    return engine_.scene().Create(name, std::make_unique<RectTransform>(), parent ? parent->transform() : nullptr);
  }
  static AnimationClip Clip(const char* name) {
    AnimationClip c;
    c.name = name;
    c.length = 1;
    return c;
  }
  // On a script error ASSERT_TRUE returns from Run alone: the test is marked failed, but its
  // caller carries on.
  void Run(const std::string& code) { ASSERT_TRUE(lua_.DoString(code.c_str())) << code; }
  std::string Log() {
    Run("logText = table.concat(log, ',')");
    return GlobalText(lua_.L(), "logText");
  }

  Engine engine_;
  lua::State lua_;
  SceneObject* root_;
  Tessel::QiePing* qp_;
};

struct Op {
  const char* lua;
  float seconds;  // stepped after the code
};
struct Case {
  const char* name;
  std::vector<Op> ops;
  const char* log;
  bool active;  // the screen still covered
};

TEST_F(QiePingTest, RunsItsFunctionsInOrderAndUncoversOnlyAfterTheSecondRequest) {
  // The third case steps 2 frames and then 1, which is 0.75 s and short of the one-second first
  // clip, so its log is still empty. An Op of 0 seconds steps no frame, so the function must have
  // run inside the call itself.
  const std::vector<Case> cases = {
      {"first animation only: stays covered", {{"qp:playAnim1(note('one'))", 4}}, "one", true},
      {"second requested late", {{"qp:playAnim1(note('one'))", 3}, {"qp:playAnim2(note('two'))", 2}}, "one,two", false},
      {"second requested while the first runs",
       {{"qp:playAnim1(note('one'))", 0.5f}, {"qp:playAnim2(note('two'))", 0.25f}},
       "",
       true},
      {"both requested at once", {{"qp:playAnim1(note('one')) qp:playAnim2(note('two'))", 3}}, "one,two", false},
      {"second without a first runs at once", {{"qp:playAnim2(note('now'))", 0}}, "now", false},
      {"second without a first plays nothing", {{"qp:playAnim2(note('now'))", 3}}, "now", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run("log = {}");
    for (const Op& op : c.ops) {
      Run(op.lua);
      engine_.StepFrames(static_cast<int>(op.seconds / kStep), kStep);
    }
    EXPECT_EQ(Log(), c.log);
    EXPECT_EQ(root_->activeSelf(), c.active);
    // Finish whatever is left so the next case starts from rest.
    Run("qp:playAnim2(nil)");
    // Twelve frames are 3 s, longer than both clips together, so even a case stopped early in the
    // first clip gets to its end.
    engine_.StepFrames(12, kStep);
    // The cases share one widget, so the test stops here if the screen is still covered; later
    // cases would start from the wrong state.
    ASSERT_FALSE(root_->activeSelf());
  }
}

TEST_F(QiePingTest, TheSecondFunctionRunsAfterTheUncoveringEnds) {
  Run("qp:playAnim1(note('one')) qp:playAnim2(note('two'))");
  engine_.StepFrames(6, kStep);  // the first ends within these frames, the second starts
  EXPECT_EQ(Log(), "one");
  EXPECT_EQ(qp_->animator->GetCurrentAnimatorStateInfo(0).name, "heiping2");
  EXPECT_TRUE(root_->activeSelf());
  EXPECT_EQ(qp_->animator->updateMode, AnimatorUpdateMode::UnscaledTime);
  // Together with the first six frames this makes 3 s, past the 2 s that both clips take.
  engine_.StepFrames(6, kStep);
  EXPECT_EQ(Log(), "one,two");
  EXPECT_FALSE(root_->activeSelf());
}

TEST_F(QiePingTest, GetAnimatorInChildrenFindsItUnderInactiveObjects) {
  // Nothing is played in this test, so the root is still inactive during the search, and the check
  // after the script shows that searching did not activate it.
  Run(R"(
    local a = KvUtil.GetAnimatorInChildren(qp.transform)
    found = a and a.sceneObject.name
    local plain = SceneObject.New("plain")
    none = tostring(KvUtil.GetAnimatorInChildren(plain.transform))
    sameAsWidget = qp.animator ~= nil and qp.animator.sceneObject.name == found
  )");
  EXPECT_FALSE(root_->activeSelf());
  EXPECT_EQ(GlobalText(lua_.L(), "found"), "heiping");
  EXPECT_EQ(GlobalText(lua_.L(), "none"), "nil");
  EXPECT_EQ(GlobalText(lua_.L(), "sameAsWidget"), "true");
}

}  // namespace
