// The tween runner: ease numbers, time, completion and killing, targets that die, typing and
// paths.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/tween/text_typing.h"
#include "engine/tween/tween_path.h"
#include "engine/tween/tween_runner.h"

using namespace engine;

namespace {

// The scripts pass ease numbers; each number must keep its curve. Expected values worked out
// by hand from the curves' formulas.
TEST(TweenEase, NumbersFollowTheLibrarysListInOrder) {
  struct Case {
    int number;
    float at;
    float expected;
  } cases[] = {
      {0, 0.3f, 0.3f},                                   // linear
      {1, 0.5f, 0.25f},                                  // quadratic in
      {2, 0.5f, 0.75f},                                  // quadratic out
      {4, 0.5f, 0.125f},                                 // cubic in
      {7, 0.5f, 0.0625f},                                // quartic in
      {10, 0.5f, 0.03125f},                              // quintic in
      {13, 0.5f, 1.0f - std::cos(0.7853982f)},           // sinusoidal in
      {16, 0.5f, 0.03125f},                              // exponential in: 2^(10 (t - 1))
      {19, 0.5f, 1.0f - std::sqrt(0.75f)},               // circular in
      {23, 1.0f, 1.0f},                                  // bounce out lands on the end
      {28, 0.5f, 0.25f * (2.70158f * 0.5f - 1.70158f)},  // back in dips below the start
      {-1, 0.3f, 0.3f},                                  // unknown numbers: the default (linear)
      {31, 0.3f, 0.3f},
  };
  // Progress runs from 0 to 1 and each row is checked to within 0.001. In the back row 0.25 *
  // (1.35079 - 1.70158) comes to about -0.0877, so results below 0 must come through without being
  // clamped.
  for (const Case& c : cases)
    EXPECT_NEAR(Evaluate(EaseFromNumber(c.number), c.at), c.expected, 1e-3f) << "ease " << c.number;
  // 30 still names a curve while 31, in the table above, falls back to linear. The two together
  // pin the upper end of the number range.
  EXPECT_EQ(EaseFromNumber(30), Ease::BackInOut);
}

// Tally of what a tween's callbacks reported. last starts at -1, so an update that reported 0 can
// be told from no update at all.
struct Counter {
  int updates = 0;
  int completions = 0;
  float last = -1;
};

// The callbacks hold a reference to c, so the counter has to stay alive for as long as the tween
// may still call back. The tween is returned by reference so that a caller can go on chaining
// settings such as SetUnscaled or SetTarget.
Tween& Counted(Counter& c, double seconds) {
  return TweenRunner::Add()
      .SetDuration(seconds)
      .OnUpdate([&c](float e) {
        ++c.updates;
        c.last = e;
      })
      .OnComplete([&c] { ++c.completions; });
}

// Each test gets its own Engine, which steps the tweens that the static TweenRunner calls add.
class TweenRunnerTest : public ::testing::Test {
 protected:
  Engine engine_;
};

TEST_F(TweenRunnerTest, ScaledTweensWaitWhilePausedUnscaledOnesDoNot) {
  Counter scaled, unscaled;
  Counted(scaled, 1.0);
  Counted(unscaled, 1.0).SetUnscaled(true);
  Time::SetTimeScale(0);
  // 70 frames of 1/60 s make about 1.17 s, enough for the unscaled one-second tween to finish
  // while scaled time stands still.
  engine_.StepFrames(70, 1.0f / 60);
  EXPECT_EQ(unscaled.completions, 1);
  EXPECT_EQ(unscaled.last, 1.0f);
  EXPECT_EQ(scaled.completions, 0);
  // 0 and not -1: the paused tween was still updated, its progress just did not advance.
  EXPECT_EQ(scaled.last, 0.0f);
  Time::SetTimeScale(1);
  engine_.StepFrames(70, 1.0f / 60);
  EXPECT_EQ(scaled.completions, 1);
  EXPECT_EQ(unscaled.completions, 1) << "completes once";
  EXPECT_EQ(TweenRunner::ActiveCount(), 0u);
}

TEST_F(TweenRunnerTest, KilledTweensNeverCompleteAndTheirHandlesGoNull) {
  Counter a, b, c;
  Tween& ta = Counted(a, 1.0);
  // The handles are taken while the tweens are still alive. After a kill the test reads the
  // handles and leaves the reference ta alone.
  Ref<Tween> ha(&ta), hb(&Counted(b, 1.0)), hc(&Counted(c, 1.0));
  engine_.Step(0.1f);
  EXPECT_TRUE(TweenRunner::Kill(&ta));
  EXPECT_FALSE(ha) << "a killed tween's handle tests false";
  EXPECT_FALSE(TweenRunner::Kill(ha.Get())) << "killing again is a no-op";
  // The result counts the tweens killed by this call: b and c, since a had gone before.
  EXPECT_EQ(TweenRunner::KillAll(), 2u);
  // Two seconds, twice the length of the tweens. The single update each counter shows comes from
  // the 0.1 s step before the kills.
  engine_.StepFrames(120, 1.0f / 60);
  for (const Counter* k : {&a, &b, &c}) {
    EXPECT_EQ(k->completions, 0);
    EXPECT_EQ(k->updates, 1);
  }
  EXPECT_FALSE(hb);
  EXPECT_FALSE(hc);
}

TEST_F(TweenRunnerTest, KillAllFromACallbackStopsTheRestOfTheFrame) {
  Counter a, b;
  // Tweens are stepped in the order they were added, so this one must be added first for its
  // KillAll to come before the turn of the other two.
  TweenRunner::Add().SetDuration(1).OnUpdate([](float) { TweenRunner::KillAll(); });
  Counted(a, 1.0);
  Tween* later = nullptr;
  // later is assigned when this tween completes, so a null pointer after the step proves that the
  // completion did not run.
  TweenRunner::Add().SetDuration(0).OnComplete([&] { later = &Counted(b, 1.0); });
  engine_.Step(0.1f);
  EXPECT_EQ(a.updates, 0) << "killed before its turn";
  EXPECT_EQ(later, nullptr) << "the zero-length tween was killed too";
  engine_.Step(0.1f);
  EXPECT_EQ(TweenRunner::ActiveCount(), 0u);
}

TEST_F(TweenRunnerTest, ATweenAddedByACallbackStartsOnTheNextFrame) {
  Counter b;
  TweenRunner::Add().SetDuration(0).OnComplete([&] { Counted(b, 1.0); });
  engine_.Step(0.1f);
  // The new tween is left out of the frame that created it. Were it stepped at once, it would
  // already have used up 0.1 s that passed before it existed.
  EXPECT_EQ(b.updates, 0);
  engine_.Step(0.1f);
  EXPECT_EQ(b.updates, 1);
  EXPECT_NEAR(b.last, 0.1f, 1e-3f);
}

TEST_F(TweenRunnerTest, ADestroyedTargetStopsTheTweenWithoutCallingBack) {
  SceneObject* o = engine_.scene().Create("o");
  Counter c;
  // The target ties the tween to the transform: once the object is destroyed, the tween is dropped
  // without an update or a completion.
  Ref<Tween> t(&Counted(c, 1.0).SetTarget(o->transform()));
  engine_.Step(0.1f);
  DestroyImmediate(o);
  // About 1.67 s, longer than the tween, so a completion would have shown up. The one update is
  // from the step before the object was destroyed.
  engine_.StepFrames(100, 1.0f / 60);
  EXPECT_EQ(c.updates, 1);
  EXPECT_EQ(c.completions, 0);
  EXPECT_FALSE(t);
}

TEST_F(TweenRunnerTest, AFailingTweenIsStoppedAndTheOthersGoOn) {
  LogCapture log;
  Counter c;
  TweenRunner::Add().SetDuration(1).OnUpdate([](float) { throw std::runtime_error("boom"); });
  Counted(c, 0.2);
  // 20 frames last about 0.33 s, enough for the 0.2 s tween. The failing one throws on its first
  // update, and a single log entry over 20 frames shows that it was not run again.
  engine_.StepFrames(20, 1.0f / 60);
  EXPECT_TRUE(log.Contains("A tween failed and was stopped: boom"));
  EXPECT_EQ(log.Count("boom"), 1u);
  EXPECT_EQ(c.completions, 1);
}

TEST_F(TweenRunnerTest, ZeroNegativeAndNanLengthsCompleteOnTheFirstStep) {
  // NaN compares false with every number, so a plain test for a length of zero or less would let
  // it through. It has to end like the other two, with a last update of exactly 1.
  for (double d : {0.0, -3.0, std::nan("")}) {
    Counter c;
    Counted(c, d);
    engine_.Step(1.0f / 60);
    EXPECT_EQ(c.completions, 1) << d;
    EXPECT_EQ(c.last, 1.0f) << d;
  }
}

TEST_F(TweenRunnerTest, ANewEngineStartsWithoutTheOldOnesTweens) {
  Counter c;
  Ref<Tween> old(&Counted(c, 1.0));
  {
    // The second engine is created while the first is still alive, and its creation empties the
    // runner they share.
    Engine other;
    EXPECT_EQ(TweenRunner::ActiveCount(), 0u);
    Counted(c, 1.0);
    other.Step(0.1f);
    EXPECT_FALSE(old);
  }
  // The one update belongs to the tween added inside the block. The old tween uses the same
  // counter and added nothing to it.
  EXPECT_EQ(c.updates, 1);
  Counter back;
  Counted(back, 1.0);
  // The inner engine is gone by now. A quarter of a second of a one-second tween gives 0.25, and a
  // tween stepped twice in the frame would show two updates.
  engine_.Step(0.25f);
  EXPECT_EQ(back.updates, 1) << "stepped once a frame on the first engine again";
  EXPECT_NEAR(back.last, 0.25f, 1e-3f);
}

TEST(TextTyping, TypesCharactersAndKeepsTagsWhole) {
  // at is the share of characters typed, counted in characters and not in bytes. For "ab\ncd", 0.4
  // of 5 gives 2, and the line feed stays in place among the scrambled rest. In the rich rows tags
  // do not count: 0.34 of 3 gives 1. The unknown tag does count: 0.6 of 5 gives the 3 characters
  // "<x>".
  struct Case {
    const char* target;
    bool rich;
    bool scramble;
    float at;
    const char* expected;  // with scrambling, '~' stands for any digit
  } cases[] = {
      {"abcd", false, false, 0.5f, "ab"},
      {"abcd", false, true, 0.5f, "ab~~"},
      {"abcd", false, true, 0.0f, "~~~~"},
      {"abcd", false, true, 1.0f, "abcd"},
      {"abcd", false, false, 7.0f, "abcd"},  // clamped
      {"一二三四", false, true, 0.5f, "一二~~"},
      {"ab\ncd", false, true, 0.4f, "ab\n~~"},
      {"<color=#ff0000>红色</color>字", true, false, 0.0f, "<color=#ff0000></color>"},
      {"<color=#ff0000>红色</color>字", true, true, 0.34f, "<color=#ff0000>红~</color>~"},
      {"<color=#ff0000>红色</color>字", true, false, 1.0f, "<color=#ff0000>红色</color>字"},
      {"<b>a</b>", false, false, 0.5f, "<b>a"},  // not rich: tags are typed like text
      {"<x>ab", true, false, 0.6f, "<x>"},       // not a tag the text reads: typed like text
  };
  for (const Case& c : cases) {
    TextTyping typing(c.target, c.rich);
    std::string got = typing.At(c.at, c.scramble);
    std::string want = c.expected;
    ASSERT_EQ(got.size(), want.size()) << c.target << " at " << c.at << ": " << got;
    for (size_t i = 0; i < want.size(); ++i) {
      if (want[i] == '~')
        EXPECT_TRUE(got[i] >= '0' && got[i] <= '9') << got;
      else
        EXPECT_EQ(got[i], want[i]) << c.target << " at " << c.at << ": " << got;
    }
  }
}

TEST(TweenPath, WalksStraightSegmentsAtConstantSpeed) {
  TweenPath path({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, 10, 20}});
  // The segments are 10, 10 and 20 long.
  EXPECT_FLOAT_EQ(path.length(), 40.0f);
  // at is a share of the whole length and not of the number of points: 0.375 * 40 = 15, which is 5
  // into the second segment, and 0.75 * 40 = 30, which is 10 into the third. Values outside 0 to 1
  // stop at the ends, and NaN gives the start.
  struct Case {
    float at;
    glm::vec3 expected;
  } cases[] = {{0.0f, {0, 0, 0}},    {0.125f, {5, 0, 0}},   {0.25f, {10, 0, 0}},
               {0.375f, {10, 5, 0}}, {0.75f, {10, 10, 10}}, {1.0f, {10, 10, 20}},
               {-2.0f, {0, 0, 0}},   {3.0f, {10, 10, 20}},  {std::nanf(""), {0, 0, 0}}};
  for (const Case& c : cases) {
    glm::vec3 p = path.At(c.at);
    EXPECT_NEAR(glm::distance(p, c.expected), 0.0f, 1e-4f) << c.at;
  }
  // A path without points gives the origin.
  EXPECT_EQ(TweenPath().At(0.5f), glm::vec3(0.0f));
  // Two equal points make a path of length zero, where dividing by the length would give NaN. The
  // answer is the point itself.
  EXPECT_EQ(TweenPath({{1, 2, 3}, {1, 2, 3}}).At(0.5f), glm::vec3(1, 2, 3));
}

}  // namespace
