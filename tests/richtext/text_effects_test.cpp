// Letter spacing, the two typewriters on the virtual clock, and the outline's resolution
// factor, widths and follow-up rebuild.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "richtext/createwriter_effect.h"
#include "richtext/outline_ex.h"
#include "richtext/text_spacing.h"
#include "richtext/typewriter_effect.h"
#include "rich_fixture.h"

using namespace richtext;
using richtext_test::RichFixture;

namespace {

class TextEffectsTest : public RichFixture {
 protected:
  // The left edge of each drawn character's quad, with and without the spacing.
  std::vector<float> Shifts(const std::string& s, engine::TextAnchor anchor, glm::vec2 size = {400, 100}) {
    engine::Text* t = MakeText<engine::Text>(size, anchor);
    t->SetText(s);
    std::vector<float> plain;
    for (const auto& v : t->mesh().vertices()) plain.push_back(v.position.x);
    t->sceneObject()->AddComponent<TextSpacing>();
    std::vector<float> out;
    const auto& spaced = t->mesh().vertices();
    for (size_t i = 0; i < spaced.size(); i += 4) out.push_back(spaced[i].position.x - plain[i]);
    engine::DestroyImmediate(t->sceneObject());
    return out;
  }
};

using F = std::vector<float>;

TEST_F(TextEffectsTest, SpacingMovesEachCharacterByItsColumn) {
  struct Case {
    std::string text;
    engine::TextAnchor anchor;
    F shifts;
  } cases[] = {
      {"abcde", engine::TextAnchor::UpperLeft, {0, -3, -6, -9, -12}},
      {"abcde", engine::TextAnchor::MiddleCenter, {7.5f, 4.5f, 1.5f, -1.5f, -4.5f}},
      {"abcde", engine::TextAnchor::LowerRight, {15, 12, 9, 6, 3}},
      // A blank takes a column; the second line starts again at column 1 (the last
      // character's column, 2, sets the centring).
      {"ab c", engine::TextAnchor::UpperLeft, {0, -3, -9}},
      {"abc\nde", engine::TextAnchor::UpperCenter, {3, 0, -3, 3, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Shifts(c.text, c.anchor), c.shifts) << c.text;
}

TEST_F(TextEffectsTest, TypewriterAddsOneCharacterEveryPeriod) {
  engine::Text* t = MakeText<engine::Text>({400, 100});
  t->SetText("0123456789");
  auto* fx = t->sceneObject()->AddComponent<TypewriterEffect>();
  fx->StartEffect();
  EXPECT_EQ(t->text(), "");
  std::vector<std::string> seen;
  for (int frame = 1; frame <= 130; ++frame) {
    Frame();
    if (frame == 13 || frame == 60 || frame == 130) seen.push_back(t->text());
  }
  // Five characters a second at the default pace; the whole text after about 2 s.
  EXPECT_EQ(seen, (std::vector<std::string>{"0", "01234", "0123456789"}));
  EXPECT_FALSE(fx->isActive);

  fx->StartEffect();
  Frame(0.25f);
  fx->Stop();
  EXPECT_EQ(t->text(), "0123456789");
  EXPECT_FALSE(fx->isActive);
}

TEST_F(TextEffectsTest, CreatewriterShowsEverythingAfterItsTimeAtAnyFrameRate) {
  for (float dt : {1.0f / 60, 0.35f, 1.1f}) {
    engine::Text* t = MakeText<engine::Text>({400, 100});
    t->SetText("一二三四五六");  // characters, not bytes
    auto* fx = t->sceneObject()->AddComponent<CreatewriterEffect>();
    fx->allTime = 3;
    fx->StartEffect();
    EXPECT_FLOAT_EQ(fx->charsPerSecond, 0.5f);
    float elapsed = 0;
    while (elapsed + dt < 2.9f) {
      Frame(dt);
      elapsed += dt;
      EXPECT_NE(t->text(), "一二三四五六") << "dt " << dt << " at " << elapsed;
    }
    while (elapsed < 3.0f + dt) {
      Frame(dt);
      elapsed += dt;
    }
    EXPECT_EQ(t->text(), "一二三四五六") << "dt " << dt;
    EXPECT_FALSE(fx->isActive);
    engine::DestroyImmediate(t->sceneObject());
  }
  // An empty text has nothing to pace: it is done at once.
  engine::Text* t = MakeText<engine::Text>({400, 100});
  auto* fx = t->sceneObject()->AddComponent<CreatewriterEffect>();
  fx->StartEffect();
  EXPECT_FALSE(fx->isActive);
}

// Counts the rebuilds it takes part in.
struct CountingOutline : OutlineEx {
  COVE_TYPE_NAME(CountingOutline)
  int builds = 0;
  void ModifyMesh(engine::VertexHelper& mesh) override {
    ++builds;
    OutlineEx::ModifyMesh(mesh);
  }
};

class OutlineTest : public RichFixture, public ::testing::WithParamInterface<int> {
 protected:
  OutlineTest() : RichFixture(GetParam()) {}
};

TEST_P(OutlineTest, ResolutionFactorWidthsAndOneFollowUpRebuild) {
  const int screen = GetParam();
  for (int width : {1, 2}) {
    engine::Text* t = MakeText<engine::Text>({300, 60});
    t->SetFontSize(24);
    t->SetText("hi");
    auto* fx = t->sceneObject()->AddComponent<CountingOutline>();
    fx->OutlineWidth = width;
    std::vector<int> builds;
    for (int i = 0; i < 4; ++i) {
      Frame();
      builds.push_back(std::exchange(fx->builds, 0));
    }
    // Built once, then once more a frame later, then settled.
    EXPECT_EQ(builds, (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(fx->refState, 1);
    t->SetText("ho");  // a new geometry change: again one follow-up
    for (int i = 0; i < 3; ++i) {
      Frame();
      builds.push_back(std::exchange(fx->builds, 0));
    }
    EXPECT_EQ(builds, (std::vector<int>{1, 1, 0, 0, 1, 1, 0}));
    const float cg = screen < 720 ? 720.0f / static_cast<float>(screen) : 1.0f;
    EXPECT_FLOAT_EQ(fx->cg_val, cg);
    EXPECT_EQ(t->fontSize(), static_cast<int>(cg * 24));
    EXPECT_FLOAT_EQ(t->transform()->localScale().x, 1 / cg);
    EXPECT_EQ(static_cast<engine::RectTransform*>(t->transform())->sizeDelta(), glm::vec2(300, 60) * cg);
    EXPECT_EQ(fx->OutlineWidth, screen > 1080 ? 3 : width);
    // Eight copies beneath each glyph, in the outline colour.
    const auto& v = t->mesh().vertices();
    ASSERT_EQ(v.size(), 2u * 4 * 9);
    EXPECT_EQ(v[0].color, glm::vec4(0, 0, 0, 1));
    const float w = static_cast<float>(fx->OutlineWidth);
    EXPECT_EQ(v[v.size() - 4].position, v[4].position + glm::vec3(w, w, 0))
        << "the first copy lies down-left of the glyph";
    engine::DestroyImmediate(t->sceneObject());
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, OutlineTest, ::testing::Values(540, 800, 1440));

}  // namespace
