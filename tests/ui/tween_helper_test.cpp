// TweenHelper as the scripts use it: real Lua driving one-call tweens on scene objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/tween/tween_runner.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "lua/binder.h"
#include "lua/state.h"
#include "shell/shell.h"
#include "support/lua_text.h"

using namespace engine;
using testing_support::GlobalText;

namespace {

// Every test gets a fresh engine, Lua state and set of three objects. The members are destroyed in
// reverse order, so the Lua state goes before the engine that owns the scene.
class TweenHelperScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::BindAll(lua_);
    // The panel gets neither an Image nor a Text, which the error check for Fade depends on.
    panel_ = Make("panel");
    label_ = Make("label");
    label_->AddComponent<Text>();
    // The picture carries both components, so a fade has to choose between them.
    picture_ = Make("picture");
    picture_->AddComponent<Image>();
    picture_->AddComponent<Text>();
  }
  // The object becomes a Lua global under its own name, so scripts can say panel or label
  // directly. Its RectTransform is what Rect() relies on when it casts.
  SceneObject* Make(const char* name) {
    SceneObject* o = engine_.scene().Create(name, std::make_unique<RectTransform>());
    lua::Push(lua_.L(), o);
    lua_setglobal(lua_.L(), name);
    return o;
  }
  // A failed assertion leaves only this helper, not the calling test, and prints the script that
  // failed.
  void Run(const char* code) { ASSERT_TRUE(lua_.DoString(code)) << code; }
  std::string Global(const char* name) { return GlobalText(lua_.L(), name); }
  // Time passes in fixed steps of 1/60 second, so 0.5 becomes 30 frames. Adding 0.5 before the
  // cast rounds to the nearest frame, so a product just below a whole number does not lose one.
  void Seconds(float s) { engine_.StepFrames(static_cast<int>(s * 60 + 0.5f), 1.0f / 60); }
  RectTransform* Rect(SceneObject* o) { return static_cast<RectTransform*>(o->transform()); }

  Engine engine_;
  lua::State lua_;
  SceneObject* panel_ = nullptr;
  SceneObject* label_ = nullptr;
  SceneObject* picture_ = nullptr;
};

// The callback counts its calls and compares each value with the one before. The first call has
// nothing to compare with, since last starts as nil.
TEST_F(TweenHelperScripts, NumberRisesToItsEndAndCallsNothingMore) {
  Run(R"(
    seen, rising, last = 0, true, nil
    TweenHelper.Number(0, 100, 1, function(v)
      if last and v < last then rising = false end
      seen, last = seen + 1, v
    end)
    TweenHelper.NumberEase(10, 20, 1, 3, function(v) eased = v end)
  )");
  Seconds(0.5f);
  EXPECT_EQ(Global("rising"), "true");
  EXPECT_EQ(Global("seen"), "30");
  // This runs 30 frames past the end of the one-second tween, so a count that stays at 60 shows
  // the callback stopped with it.
  Seconds(1.0f);
  EXPECT_EQ(Global("last"), testing_support::AsPrinted("100.0"));
  EXPECT_EQ(Global("eased"), testing_support::AsPrinted("20.0"));
  EXPECT_EQ(Global("seen"), "60") << "one call a step, none after the end";
}

// With the time scale at 0, scaled time stands still, so the callback can only arrive through
// unscaled time. It is due at 2 seconds: not yet after 1.9, once by 2.1, and not again later.
TEST_F(TweenHelperScripts, EmptyRunsOnUnscaledTimeWhileThePlayIsPaused) {
  Time::SetTimeScale(0);
  Run("calls = 0; TweenHelper.Empty(0, 2, function(...) calls = calls + 1; argc = select('#', ...) end)");
  Seconds(1.9f);
  EXPECT_EQ(Global("calls"), "0");
  Seconds(0.2f);
  EXPECT_EQ(Global("calls"), "1");
  EXPECT_EQ(Global("argc"), "0");
  Seconds(3);
  EXPECT_EQ(Global("calls"), "1");
  // The time scale is static, so leaving it at 0 would freeze the scaled tweens of later tests.
  Time::SetTimeScale(1);
}

// One callback is shared by three tweens: the first is killed by its handle, the other two by
// KillAll. Any stray call would therefore show in the same counter. Killing a stopped handle or
// nil must not raise, or the script itself would fail.
TEST_F(TweenHelperScripts, KillAndKillAllNeverCallBack) {
  Run(R"(
    calls = 0
    local function f() calls = calls + 1 end
    local a = TweenHelper.Move(panel, 100, 0, 0, 1, f)
    TweenHelper.Size(label, 10, 10, 0, 1, f)
    TweenHelper.Empty(0, 1, f)
    TweenHelper.Kill(a)
    aNull = a:IsNull()
    TweenHelper.Kill(a)     -- already stopped: nothing
    TweenHelper.Kill(nil)
  )");
  EXPECT_EQ(Global("aNull"), "true");
  // Half of the one-second duration, so the two remaining tweens are still running when KillAll
  // comes.
  Seconds(0.5f);
  Run("TweenHelper.KillAll()");
  Seconds(2);
  EXPECT_EQ(Global("calls"), "0");
  EXPECT_EQ(TweenRunner::ActiveCount(), 0u);
  EXPECT_FLOAT_EQ(Rect(panel_)->anchoredPosition().x, 0.0f) << "a killed move stays where it was";
}

// Several tweens run side by side on the same objects, each on a different property, and all last
// 0.5 seconds. Some callbacks receive the object and others, from Scale2 and Move2, receive no
// argument at all.
TEST_F(TweenHelperScripts, MovesScalesAndSizesEndOnTheirTargetsAndCallBackOnce) {
  Rect(panel_)->SetAnchoredPosition({10, 20});
  Run(R"(
    got = {}
    local function f(o) got[#got + 1] = o.name end
    TweenHelper.Move(panel, 50, -50, 2, 0.5, f, true)     -- from (50, -50) back to (10, 20)
    TweenHelper.Size(label, 300, 40, 1, 0.5, f)
    TweenHelper.Scale(picture, 2, 3, 0, 0.5, f)
    TweenHelper.ScaleXYZ(panel, 2, 2, 2, 0, 0.5, f)
    TweenHelper.Pause(label)                              -- does nothing: the size still runs
    TweenHelper.Scale2(label.transform, 0.5, 0.5, 0.5, 0, 0.5, function(...) plainArgs = select('#', ...) end)
    TweenHelper.Move2(picture, 7, 8, 0, 0.5, function(...) move2Args = select('#', ...) end)
    TweenHelper.MoveXYZ(label, 1, 2, 3, 0, 0.5)
  )");
  EXPECT_EQ(Rect(panel_)->anchoredPosition(), glm::vec2(50, -50)) << "a from-tween jumps to its start at once";
  // Halfway through, the width must be strictly between its limits, which shows both that the
  // tween runs gradually and that Pause did not hold it.
  Seconds(0.25f);
  EXPECT_GT(Rect(label_)->sizeDelta().x, 100.0f);
  EXPECT_LT(Rect(label_)->sizeDelta().x, 300.0f);
  Seconds(0.5f);
  EXPECT_EQ(Rect(panel_)->anchoredPosition(), glm::vec2(10, 20));
  EXPECT_EQ(Rect(label_)->sizeDelta(), glm::vec2(300, 40));
  EXPECT_EQ(picture_->transform()->localScale(), glm::vec3(2, 3, 0)) << "Scale takes z to 0";
  EXPECT_EQ(label_->transform()->localScale(), glm::vec3(0.5f));
  EXPECT_EQ(Rect(picture_)->anchoredPosition(), glm::vec2(7, 8));
  EXPECT_NEAR(glm::distance(label_->transform()->position(), glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
  Run("names = table.concat(got, ',')");
  // The four tweens end on the same step, and their callbacks come in the order in which the
  // tweens were started. The panel appears twice, for its move and its scale.
  EXPECT_EQ(Global("names"), "panel,label,picture,panel");
  EXPECT_EQ(panel_->transform()->localScale(), glm::vec3(2));
  EXPECT_EQ(Global("plainArgs"), "0");
  EXPECT_EQ(Global("move2Args"), "0");
}

// The picture's Image reaches alpha 0 while its Text stays at 1, so only one component is faded.
// The label has no Image, so its Text is used.
TEST_F(TweenHelperScripts, FadeTakesThePictureFirstElseTheText) {
  Run(R"(
    TweenHelper.Fade(label, 0.25, 0.5)
    TweenHelper.Fade(picture, 0, 0.5, function(o) faded = o.name end)
  )");
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(label_->GetComponent<Text>()->color().a, 0.25f);
  EXPECT_FLOAT_EQ(picture_->GetComponent<Image>()->color().a, 0.0f);
  EXPECT_FLOAT_EQ(picture_->GetComponent<Text>()->color().a, 1.0f);
  EXPECT_EQ(Global("faded"), "picture");
}

// Progress is counted in characters, not bytes, and tags are not counted: of four characters, two
// are typed after half the time. Each of these characters takes three bytes in UTF-8, so cutting
// by bytes could split one.
TEST_F(TweenHelperScripts, TextTypesWithDigitsAndKeepsColourTags) {
  Run(R"(TweenHelper.Text(label, "<color=#ff0000>红色警报</color>", 1, function(o) typed = o.name end, true))");
  Text* text = label_->GetComponent<Text>();
  Seconds(0.5f);
  // Half typed: the tag whole, two characters, two digits for the two to come, the tag closed.
  const std::string mid = text->text();
  const std::string head = "<color=#ff0000>红色";
  // The sizes are in bytes: 21 for the tag and two characters, 2 for the digits and 8 for the
  // closing tag, 31 in all. This has to be an assertion that stops the test, because the lines
  // below index into the string.
  ASSERT_EQ(mid.size(), head.size() + 2 + 8) << mid;
  EXPECT_TRUE(mid.starts_with(head) && mid.ends_with("</color>")) << mid;
  // isdigit is undefined for negative values, which a plain char may hold for UTF-8 bytes, hence
  // the cast.
  EXPECT_TRUE(isdigit(static_cast<unsigned char>(mid[head.size()])) &&
              isdigit(static_cast<unsigned char>(mid[head.size() + 1])))
      << mid;
  Seconds(0.6f);
  EXPECT_EQ(text->text(), "<color=#ff0000>红色警报</color>");
  EXPECT_EQ(Global("typed"), "label");

  // ChineseText shows the typed part alone, with no digits standing in for the rest.
  Run(R"(TweenHelper.ChineseText(label, "一二三四", 1))");
  Seconds(0.5f);
  EXPECT_EQ(text->text(), "一二");
}

// The start position counts as the first point, so the path has two legs of 100 units. Half the
// time covers half of the 200 units and ends at the corner (100, 0, 0). The end is compared
// exactly, the middle with a tolerance.
TEST_F(TweenHelperScripts, PathWalksThePointsFromWhereTheObjectIs) {
  Run(R"(
    TweenHelper.Path(panel, { Vector3.New(100, 0, 0), Vector3.New(100, 100, 0) }, 0, 1, function(o) done = o.name end)
  )");
  Seconds(0.5f);
  EXPECT_NEAR(glm::distance(panel_->transform()->localPosition(), glm::vec3(100, 0, 0)), 0.0f, 1e-3f);
  Seconds(0.6f);
  EXPECT_EQ(panel_->transform()->localPosition(), glm::vec3(100, 100, 0));
  EXPECT_EQ(Global("done"), "panel");
}

// The object goes at 0.3 of a one-second move. The tween has to drop out of the runner as well as
// stay silent, and panel_ is not used after the destruction.
TEST_F(TweenHelperScripts, AnObjectDestroyedMidwayIsNeverCalledBack) {
  Run("calls = 0; TweenHelper.Move(panel, 5, 5, 0, 1, function() calls = calls + 1 end)");
  Seconds(0.3f);
  DestroyImmediate(panel_);
  Seconds(1);
  EXPECT_EQ(Global("calls"), "0");
  EXPECT_EQ(TweenRunner::ActiveCount(), 0u);
}

// The two kinds of bad target are treated differently: a nil object gives nil and a log line,
// while a live object without the needed component raises an error that names the problem.
TEST_F(TweenHelperScripts, BadTargetsGiveNilOrAClearError) {
  // Created before the script runs, so that the message it logs is captured.
  LogCapture log;
  Run("gone = TweenHelper.Move(nil, 1, 1, 0, 1)");
  EXPECT_EQ(Global("gone"), "nil");
  EXPECT_TRUE(log.Contains("TweenHelper.Move: the object is nil or destroyed; no tween"));
  lua_.DoString("local o = SceneObject.New('plain'); ok, err = pcall(TweenHelper.Move, o, 1, 1, 0, 1)");
  EXPECT_EQ(Global("ok"), "false");
  EXPECT_NE(Global("err").find("plain has no RectTransform"), std::string::npos) << Global("err");
  // pcall catches the error, so the chunk itself succeeds and Run passes. Only the message in err
  // shows that the fade was refused.
  Run("ok, err = pcall(TweenHelper.Fade, panel, 0, 1)");
  EXPECT_NE(Global("err").find("neither an Image nor a Text"), std::string::npos) << Global("err");
}

}  // namespace
