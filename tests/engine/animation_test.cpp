// Curves, clips, the animator, the legacy animation component, delayed calls by name and the
// camera's field of view, on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/content/object_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/animation.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/render/curve.h"
#include "engine/render/sprite_renderer.h"

using namespace engine;
using nlohmann::json;

namespace {

// Uses EXPECT rather than ASSERT because a fatal assertion can only return from a void function. A
// refused curve therefore fails the test but still hands back the default-built c, and the
// caller's next checks run on that. Text that is not JSON at all throws from json::parse instead.
AnimationCurve CurveOf(const char* text) {
  AnimationCurve c;
  std::string error;
  EXPECT_TRUE(AnimationCurve::FromJson(json::parse(text), c, &error)) << error;
  return c;
}

TEST(AnimationCurve, EvaluatesHermiteSegmentsAndWrapModes) {
  struct Case {
    const char* curve;
    float time;
    float expected;
  };
  // The wrap modes by their effect: 1 holds the end key, 2 starts over (1.25 reads as 0.25, -0.25
  // as 0.75), 4 runs back and forth (1.25 reads as 0.75, 2.25 as 0.25). Tangents are slopes in
  // curve time, so a segment scales them by its length. The jump at 0.25 is halfway along a
  // segment 0.5 long: 0.5 from the end value plus 0.125 * 4 * 0.5 = 0.25 from the start tangent
  // makes 0.75.
  const Case cases[] = {
      {R"({"keys": []})", 0.5f, 0},
      {R"({"keys": [[0.3, 7]]})", -4, 7},
      {R"({"keys": [[0.3, 7]]})", 9, 7},
      {R"({"preset": "linear"})", 0.25f, 0.25f},
      {R"({"preset": "linear", "from": [0, 2], "to": [2, 4]})", 1, 3},
      // Flat tangents: smoothstep 3s² − 2s³.
      {R"({"preset": "easeInOut"})", 0.25f, 0.15625f},
      {R"({"preset": "easeInOut"})", 0.5f, 0.5f},
      {R"({"preset": "constant", "value": 3})", 0.7f, 3},
      // Clamped outside the keys by default.
      {R"({"preset": "linear"})", -1, 0},
      {R"({"preset": "linear"})", 5, 1},
      {R"({"preset": "linear", "postWrapMode": 2})", 1.25f, 0.25f},
      {R"({"preset": "linear", "preWrapMode": 2})", -0.25f, 0.75f},
      {R"({"preset": "linear", "postWrapMode": 4})", 1.25f, 0.75f},
      {R"({"preset": "linear", "postWrapMode": 4})", 2.25f, 0.25f},
      {R"({"preset": "linear", "postWrapMode": 1})", 1.5f, 1},
      // A rise and fall (a jump's height): 0 at both ends, 1 at the top.
      {R"({"keys": [[0, 0, 4, 4], [0.5, 1, 0, 0], [1, 0, -4, -4]]})", 0.5f, 1},
      {R"({"keys": [[0, 0, 4, 4], [0.5, 1, 0, 0], [1, 0, -4, -4]]})", 0.25f, 0.75f},
      {R"({"keys": [[0, 0, 4, 4], [0.5, 1, 0, 0], [1, 0, -4, -4]]})", 1, 0},
      // Keys out of order are sorted.
      {R"({"keys": [[1, 1, 1, 1], [0, 0, 1, 1]]})", 0.5f, 0.5f},
      // Object keys with omitted tangents.
      {R"({"keys": [{"time": 0, "value": 2}, {"time": 1, "value": 2}]})", 0.5f, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.curve) + " at " + std::to_string(c.time));
    EXPECT_NEAR(CurveOf(c.curve).Evaluate(c.time), c.expected, 1e-5f);
  }
}

// The capture must exist before the curve is parsed, since the warning comes out of parsing. Of
// the two rows at time 1 the value 5 stays and 9 is dropped, so four rows leave three keys.
TEST(AnimationCurve, KeysAtEqualTimesKeepTheFirstAndWarn) {
  LogCapture log;
  AnimationCurve c = CurveOf(R"({"keys": [[0, 0], [1, 5], [1, 9], [2, 0]]})");
  EXPECT_EQ(c.length(), 3);
  EXPECT_FLOAT_EQ(c.Evaluate(1), 5);
  EXPECT_TRUE(log.Contains("a second key at time 1"));
  // AddKey answers -1 for a time already taken, otherwise the sorted index of the new key: 0.5
  // falls between the keys at 0 and 1 and gets index 1.
  EXPECT_EQ(c.AddKey(1, 3), -1);
  EXPECT_EQ(c.AddKey(0.5f, 3), 1);
}

TEST(AnimationCurve, RefusesWhatIsNotACurve) {
  const char* bad[] = {
      R"([1, 2])",
      R"({"keys": 3})",
      R"({"keys": [[0]]})",
      R"({"keys": [{"time": "0", "value": 1}]})",
      R"({"preset": "bounce"})",
      R"({"preset": "linear", "to": [1]})",
      R"({"preset": "linear", "postWrapMode": 3})",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    // The target starts as a flat curve of value 4, so a parse that failed halfway and had already
    // overwritten keys would show up in the Evaluate below.
    AnimationCurve c = AnimationCurve::Linear(0, 4, 1, 4);
    std::string error;
    EXPECT_FALSE(AnimationCurve::FromJson(json::parse(text), c, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 4) << "a refused curve leaves the old one";
  }
  // JSON text holds neither NaN nor infinity (the parser refuses 1e999), but a document built
  // in code can.
  for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
    // 1e300 is finite as a double but beyond the range of float, so it must be refused like
    // infinity rather than turn into it when narrowed.
    SCOPED_TRACE(v);
    AnimationCurve c;
    json doc = {{"keys", json::array({json::array({0.0, v}), json::array({1.0, 0.0})})}};
    EXPECT_FALSE(AnimationCurve::FromJson(doc, c, nullptr));
    // A lone key evaluates to its value whatever its tangents are, yet a non-finite tangent is
    // still refused, because a key added later would bring it into the sum.
    json tangent = {{"keys", json::array({json::array({0.0, 0.0, v, 0.0})})}};
    EXPECT_FALSE(AnimationCurve::FromJson(tangent, c, nullptr));
  }
}

// Receives animation events and delayed calls by name.
class Listener : public Component {
 public:
  COVE_TYPE_NAME(Listener)
  std::vector<std::string> calls;
  // The return value tells the sender whether the method exists here. Answering true for unknown
  // names would hide the "no receiver" and "has no method" messages that the tests below wait for,
  // so only the three handled names reach the final return.
  bool OnMessage(std::string_view method, const MessageArg& arg) override {
    if (method == "OnAttack")
      calls.push_back("OnAttack " + std::to_string(arg.AsInt()));
    else if (method == "OnSay")
      calls.push_back("OnSay " + arg.AsString());
    else if (method == "Ping")
      calls.push_back("Ping");
    else
      return false;
    return true;
  }
};

// The state "run" plays the clip "run_fast", so a mix-up of state and clip names fails a test. Its
// x curve climbs 2 units in 0.5 s, or 4 units per second, which the position checks rely on. "hit"
// does not loop and also drives the child "Blade" through curve paths.
const char* kFighter = R"({
  "name": "Fighter",
  "components": [
    { "type": "SpriteRenderer" },
    { "type": "Animator", "updateMode": 0,
      "clips": [
        { "name": "idle", "loop": true, "length": 1 },
        { "name": "run_fast", "loop": true, "length": 0.5,
          "events": [ { "time": 0.25, "functionName": "OnAttack", "intParameter": 3 } ],
          "curves": [ { "property": "localPosition.x", "curve": { "preset": "linear", "from": [0, 0], "to": [0.5, 2] } } ] },
        { "name": "hit", "length": 1,
          "events": [ { "time": 0, "functionName": "OnSay", "stringParameter": "ouch" },
                      { "time": 0.5, "functionName": "NobodyHasThis" } ],
          "curves": [ { "property": "color.a", "curve": { "preset": "linear", "from": [0, 1], "to": [1, 0] } },
                      { "path": "Blade", "property": "active", "curve": { "keys": [[0, 1, 0, 0], [0.6, 0, 0, 0]] } },
                      { "path": "Blade", "property": "localEulerAngles.z", "curve": { "preset": "linear", "from": [0, 0], "to": [1, 90] } } ] }
      ],
      "layers": [ { "name": "Base Layer", "defaultState": "idle",
                    "states": [ { "name": "idle" }, { "name": "run", "clip": "run_fast" }, { "name": "hit" } ] } ] }
  ],
  "children": [ { "name": "Blade" } ]
})";

// Builds one fresh fighter per test from kFighter. A fatal failure in SetUp makes gtest skip the
// test body, so the tests use animator_ without checking it again.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    tmpl_ = ObjectTemplate::Parse(kFighter, "Fighter", &error);
    ASSERT_TRUE(tmpl_) << error;
    fighter_ = tmpl_->Instantiate();
    listener_ = fighter_->AddComponent<Listener>();
    animator_ = fighter_->GetComponent<Animator>();
    ASSERT_NE(animator_, nullptr);
  }
  // Members are built in this order before SetUp runs and destroyed in reverse, so the engine is
  // there when Instantiate is called and outlives the template. The raw pointers below own
  // nothing.
  Engine engine_;
  std::shared_ptr<ObjectTemplate> tmpl_;
  SceneObject* fighter_ = nullptr;
  Listener* listener_ = nullptr;
  Animator* animator_ = nullptr;
};

// Walks one animator through its default state, a looping clip, and both forms of Play. The
// default state is already reported before the first Step.
TEST_F(AnimatorTest, DefaultStateThenPlayedStatesAdvanceFireEventsAndMove) {
  EXPECT_EQ(animator_->GetCurrentAnimatorStateInfo(0).name, "idle");
  engine_.Step(0.1f);
  EXPECT_TRUE(animator_->Play("run"));
  EXPECT_EQ(animator_->GetCurrentAnimatorClipNames(0), std::vector<std::string>{"run_fast"});
  EXPECT_FLOAT_EQ(animator_->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
  // The event at 0.25 s lies between the second and third frame, so one pass of the clip yields
  // exactly one call.
  engine_.StepFrames(5, 0.1f);  // 0.5 s: one loop of the clip
  EXPECT_NEAR(animator_->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f, 1e-4f);
  EXPECT_EQ(listener_->calls, std::vector<std::string>{"OnAttack 3"});
  // 0.8 / 0.5 gives 1.6 loops. The second pass is 0.3 s in, so x is 0.3 * 4 = 1.2, and its event
  // at 0.25 s has fired too, making two calls.
  engine_.StepFrames(3, 0.1f);  // 0.8 s: 1.6 loops, x at 0.3 s into the clip
  EXPECT_NEAR(animator_->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.6f, 1e-4f);
  EXPECT_NEAR(fighter_->transform()->localPosition().x, 1.2f, 1e-4f);
  EXPECT_EQ(listener_->calls.size(), 2u);
  // Playing the running state again goes on; with a time it restarts there.
  EXPECT_TRUE(animator_->Play("run"));
  EXPECT_NEAR(animator_->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.6f, 1e-4f);
  // The arguments after the name are the layer and a normalised time, so 0.5 means halfway through
  // the clip, not half a second.
  EXPECT_TRUE(animator_->Play("run", 0, 0.5f));
  EXPECT_NEAR(animator_->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, ClipsDriveColourActiveFlagAndRotationAndStopAtTheirEnd) {
  LogCapture log;
  animator_->Play("hit");
  // A quarter of the way through the 1 s clip, alpha has gone from 1 to 0.75 and the blade has
  // turned 90 * 0.25 = 22.5 degrees. The flag curve has eased from 1 to about 0.62, which still
  // counts as active.
  engine_.Step(0.25f);
  EXPECT_EQ(listener_->calls, std::vector<std::string>{"OnSay ouch"}) << "an event at time 0 fires on the first step";
  auto* sprite = fighter_->GetComponent<SpriteRenderer>();
  EXPECT_NEAR(sprite->color.a, 0.75f, 1e-4f);
  SceneObject* blade = fighter_->transform()->Find("Blade")->sceneObject();
  EXPECT_TRUE(blade->activeSelf());
  EXPECT_NEAR(blade->transform()->localEulerAngles().z, 22.5f, 1e-3f);
  // Now at 0.75 s: the flag curve ended at 0.6 s and holds 0, which switches the blade off, and
  // the event at 0.5 s has found no receiver.
  engine_.StepFrames(2, 0.25f);
  EXPECT_FALSE(blade->activeSelf());
  EXPECT_TRUE(log.Contains("AnimationEvent 'NobodyHasThis' of clip 'hit' on 'Fighter' has no receiver"));
  // Runs to 1.75 s, well past the end, to show that the last curve values are held and that the
  // event at time 0 does not come round again.
  engine_.StepFrames(4, 0.25f);
  AnimatorStateInfo info = animator_->GetCurrentAnimatorStateInfo(0);
  EXPECT_GE(info.normalizedTime, 1.0f);
  EXPECT_FALSE(info.loop);
  EXPECT_NEAR(sprite->color.a, 0.0f, 1e-4f);
  EXPECT_EQ(listener_->calls.size(), 1u) << "a clip that does not loop fires its events once";
}

TEST_F(AnimatorTest, UnknownStateIsLoggedAndChangesNothing) {
  LogCapture log;
  engine_.Step(0.1f);
  EXPECT_FALSE(animator_->Play("fly"));
  // "run" exists, but layer 3 does not, so this fails on the layer and not on the name. Asking for
  // the state of a missing layer gives an info with an empty name.
  EXPECT_FALSE(animator_->Play("run", 3));
  EXPECT_TRUE(log.Contains("Animator.Play on 'Fighter': no state 'fly'"));
  EXPECT_TRUE(log.Contains("no state 'run' on layer 3"));
  EXPECT_EQ(animator_->GetCurrentAnimatorStateInfo(0).name, "idle");
  EXPECT_EQ(animator_->GetCurrentAnimatorStateInfo(7).name, "");
}

TEST_F(AnimatorTest, SpeedUpdateModeAndEnabledFlagSetTheStep) {
  struct Case {
    const char* what;
    float speed;
    AnimatorUpdateMode mode;
    bool enabled;
    float timeScale;
    float expected;  // normalised time after 0.1 s of frames over the 0.5 s clip
  };
  // 0.1 s over a 0.5 s clip is 0.2 of its length, doubled to 0.4 at speed 2. A time scale of 0
  // stops the Normal mode only.
  const Case cases[] = {
      {"plain", 1, AnimatorUpdateMode::Normal, true, 1, 0.2f},
      {"double speed", 2, AnimatorUpdateMode::Normal, true, 1, 0.4f},
      {"paused game", 1, AnimatorUpdateMode::Normal, true, 0, 0.0f},
      {"paused game, unscaled", 1, AnimatorUpdateMode::UnscaledTime, true, 0, 0.2f},
      {"disabled", 1, AnimatorUpdateMode::Normal, false, 1, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one animator, so each row sets every option again instead of relying on what
    // the row before left behind.
    animator_->speed = c.speed;
    animator_->updateMode = c.mode;
    animator_->SetEnabled(c.enabled);
    Time::SetTimeScale(c.timeScale);
    // The explicit time 0 is needed: a plain Play("run") would carry on from the previous row's
    // time. It also rewinds a disabled animator, as the last row expects 0 after a row that ended
    // at 0.2.
    animator_->Play("run", 0, 0);
    engine_.StepFrames(2, 0.05f);
    EXPECT_NEAR(animator_->GetCurrentAnimatorStateInfo(0).normalizedTime, c.expected, 1e-4f);
  }
  // The time scale is static rather than part of the fixture, so it is put back to 1 for whatever
  // runs next.
  Time::SetTimeScale(1);
}

TEST_F(AnimatorTest, CopiesKeepTheControllerAndRunOnTheirOwn) {
  SceneObject* copy = Instantiate(*fighter_);
  auto* other = copy->GetComponent<Animator>();
  ASSERT_NE(other, nullptr);
  engine_.Step(0.1f);
  EXPECT_TRUE(other->Play("run"));
  // 0.25 s of "run" at 4 units per second moves the copy to x = 1, while the original stays in
  // "idle" at 0. State shared between the two animators would move both.
  engine_.Step(0.25f);
  EXPECT_NEAR(copy->transform()->localPosition().x, 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(fighter_->transform()->localPosition().x, 0);
}

// The event sits exactly on the clip's end, so the number of pings counts finished passes. The y
// scale grows from 1 to 3, or 2 per second.
const char* kSpinner = R"({
  "name": "Spinner",
  "components": [ { "type": "Animation", "wrapMode": 1,
    "clips": [ { "name": "spin", "length": 1,
                 "events": [ { "time": 1, "functionName": "Ping" } ],
                 "curves": [ { "property": "localScale.y", "curve": { "preset": "linear", "from": [0, 1], "to": [1, 3] } } ] } ] } ]
})";

TEST(LegacyAnimation, WrapModesOnceStopsAndLoopRepeats) {
  struct Case {
    WrapMode mode;
    float seconds;
    bool playing;
    float scaleY;
    size_t pings;
  };
  // At 1.5 s Loop is 0.5 s into its second pass and PingPong is 0.5 s from the start on its way
  // back, so both show a scale of 2. Once and ClampForever both hold 3 at the end, but only
  // ClampForever still counts as playing.
  const Case cases[] = {
      {WrapMode::Once, 0.5f, true, 2.0f, 0},     {WrapMode::Once, 1.5f, false, 3.0f, 1},
      {WrapMode::Loop, 1.5f, true, 2.0f, 1},     {WrapMode::Loop, 2.5f, true, 2.0f, 2},
      {WrapMode::PingPong, 1.5f, true, 2.0f, 1}, {WrapMode::ClampForever, 2.5f, true, 3.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " after " + std::to_string(c.seconds));
    Engine engine;
    std::string error;
    auto tmpl = ObjectTemplate::Parse(kSpinner, "Spinner", &error);
    ASSERT_TRUE(tmpl) << error;
    SceneObject* o = tmpl->Instantiate();
    auto* listener = o->AddComponent<Listener>();
    auto* anim = o->GetComponent<Animation>();
    // Replaces the wrap mode from the template, and has to come before the first Step, which
    // starts the clip.
    anim->wrapMode = c.mode;
    engine.Step(0);  // starts: plays the default clip automatically
    ASSERT_TRUE(anim->IsPlaying("spin"));
    // The small margin keeps rounding in t from adding a step: 0.5 s takes 2 steps and 2.5 s takes
    // 10.
    for (float t = 0; t + 1e-4f < c.seconds; t += 0.25f) engine.Step(0.25f);
    EXPECT_EQ(anim->isPlaying(), c.playing);
    EXPECT_NEAR(o->transform()->localScale().y, c.scaleY, 1e-4f);
    EXPECT_EQ(listener->calls.size(), c.pings);
  }
}

TEST(DelayedInvoke, CallsTheMethodByNameOrLogsItsAbsence) {
  Engine engine;
  LogCapture log;
  SceneObject* o = engine.scene().Create("Bomb");
  auto* listener = o->AddComponent<Listener>();
  listener->Invoke("Ping", 0.5f);
  listener->Invoke("MarloDelete", 0.5f);
  // Four frames reach 0.4 s, short of the 0.5 s delay, and the fifth makes both calls due.
  engine.StepFrames(4, 0.1f);
  EXPECT_TRUE(listener->calls.empty());
  engine.Step(0.1f);
  EXPECT_EQ(listener->calls, std::vector<std::string>{"Ping"});
  EXPECT_TRUE(log.Contains("Invoke: Listener on 'Bomb' has no method 'MarloDelete'"));
}

TEST(CameraFieldOfView, OutOfRangeValuesAreClampedAndProjectionStaysFinite) {
  Engine engine;
  LogCapture log;
  SceneObject* o = engine.scene().Create("Cam");
  auto* cam = o->AddComponent<Camera>();
  o->transform()->SetPosition({0, 0, -10});
  struct Case {
    float set;
    float kept;
  };
  // The rows share one camera and their order matters: NaN keeps the value already set, so its row
  // expects the 50 of the row before it.
  const Case cases[] = {{0, 1}, {180, 179}, {-5, 1}, {50, 50}, {std::nanf(""), 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    cam->SetFieldOfView(c.set);
    EXPECT_FLOAT_EQ(cam->fieldOfView, c.kept);
    // The projection divides by the tangent of half the angle, which is 0 at 0 degrees and has no
    // finite value at 180. Without the clamp these points could come out infinite or NaN.
    glm::vec3 p = cam->WorldToScreenPoint({1, 1, 0});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
  EXPECT_TRUE(log.Contains("field of view 0 is outside [1, 179], using 1"));
  // Written directly, the value is clamped where the projection uses it.
  cam->fieldOfView = 180;
  EXPECT_FLOAT_EQ(cam->usedFieldOfView(), 179);
  EXPECT_TRUE(std::isfinite(cam->WorldToScreenPoint({1, 1, 0}).x));
  // Wider view: the same point lands nearer the centre.
  cam->SetFieldOfView(50);
  // The offset from the centre goes with 1 / tan(angle / 2), so going from 50 to 60 degrees
  // shrinks it to about 0.466 / 0.577 = 0.81 of what it was.
  const float narrow = cam->WorldToViewportPoint({1, 0, 0}).x;
  cam->SetFieldOfView(60);
  EXPECT_LT(cam->WorldToViewportPoint({1, 0, 0}).x, narrow);
  // From a template too.
  std::string error;
  auto tmpl = ObjectTemplate::Parse(R"({"components": [{"type": "Camera", "fieldOfView": 180}]})", "C", &error);
  ASSERT_TRUE(tmpl) << error;
  EXPECT_FLOAT_EQ(tmpl->Instantiate()->GetComponent<Camera>()->fieldOfView, 179);
}

}  // namespace
