// The picture-mixed text: tags read into pictures of the right size, name and bundle, one
// picture drawn per frame, surplus children put away, a tag at the start of the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "richtext/pic_mix_text.h"
#include "rich_fixture.h"

using namespace richtext;
using richtext_test::RichFixture;

namespace {

// Follows a picture tag through PicMixText over several frames. The frame after SetText lays the
// text out and fills _picList; later frames turn the entries into child objects, one per frame.
// Text() therefore runs no frame itself: each test steps the frames it needs and then looks at the
// children, their positions and the recorded sprite loads.
class PicMixTextTest : public RichFixture {
 protected:
  PicMixText* Text(const std::string& s) {
    PicMixText* t = MakeText<PicMixText>({400, 200});
    t->SetText(s);
    return t;
  }
  // Counts only switched-on children, since childCount() also includes the ones put away for
  // reuse.
  static int ActiveChildren(PicMixText& t) {
    int n = 0;
    for (int i = 0; i < t.transform()->childCount(); ++i) n += t.transform()->GetChild(i)->sceneObject()->activeSelf();
    return n;
  }
};

TEST_F(PicMixTextTest, ATagBecomesANamedPictureOfItsSizeFromItsBundle) {
  struct Case {
    std::string name, load;
  } cases[] = {
      {"emoji_3", "tex_emoji/emoji_3"},
      {"itemGear_4", "tex_item/itemGear_4"},  // "item" is asked before "Gear" here
      {"Gear_5", "tex_arm/Gear_5"},
      {"coin_6", "tex_item/coin_6"},
  };
  for (const Case& c : cases) {
    loads.clear();
    PicMixText* t = Text("hi <quad name=" + c.name + " size=30 width=1.5 />");
    Frame();  // laid out and queued
    Frame();  // drawn
    engine::SceneObject* pic = t->transform()->GetChild(0)->sceneObject();
    EXPECT_EQ(pic->GetName(), c.name);
    EXPECT_TRUE(pic->activeSelf());
    // Width is a factor on the size: 30 * 1.5 = 45 across, 30 high.
    EXPECT_EQ(static_cast<engine::RectTransform*>(pic->transform())->sizeDelta(), glm::vec2(45, 30)) << c.name;
    EXPECT_EQ(loads, std::vector<std::string>{c.load});
    engine::Destroy(t->sceneObject());
    Frame();
  }
}

TEST_F(PicMixTextTest, OnePicturePerFrameAndSurplusChildrenPutAway) {
  engine::LogCapture log;
  const std::string tag = "<quad name=emoji_1 size=20 width=1 />";
  PicMixText* t = Text(tag + "a" + tag + "b" + tag);
  Frame();
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "tempInfo name -------- >>  emoji_1"));
  std::vector<int> shown;
  for (int i = 0; i < 4; ++i) {
    Frame();
    shown.push_back(ActiveChildren(*t));
  }
  // The layout frame has already passed, so each of the next three frames adds one picture; the
  // fourth finds none left to add.
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 3}));
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "check COUNT =========>> 3"));

  // One tag now needs one of the three children, so the other two must be switched off.
  t->SetText("only " + tag);
  Frame();
  Frame();
  EXPECT_EQ(ActiveChildren(*t), 1);
  EXPECT_EQ(t->transform()->childCount(), 3) << "deactivated, kept";
}

TEST_F(PicMixTextTest, APictureCoversItsOwnPlaceholderWhateverComesBefore) {
  PicMixText* t = Text("<quad name=emoji_1 size=20 width=1 />");
  Frame();
  // The lower-left corner one picture height below the top-left corner of the text.
  ASSERT_EQ(t->_picList.size(), 1u);
  EXPECT_EQ(t->_picList[0]._position, glm::vec3(-200, 100 - 20, 0));

  // After a letter, a blank or an apostrophe the picture sits on the baseline, right of the
  // last glyph (past the blank), over the placeholder quad the layout made for it.
  struct Case {
    const char* before;
    int lastGlyph;
  } cases[] = {{"ab", 1}, {"hi ", 1}, {"it's", 3}, {"it'", 2}};
  float baseline = 0;
  for (const Case& c : cases) {
    const std::string tag = "<quad name=emoji_1 size=20 width=1 />";
    t->SetText(c.before + tag);
    Frame();
    const auto& v = t->mesh().vertices();
    const int quad =
        QuadVertexOf(t->currentLayout(), t->mesh(), static_cast<int>(std::string(c.before).size() + tag.size() - 1));
    const int glyph = QuadVertexOf(t->currentLayout(), t->mesh(), c.lastGlyph);
    ASSERT_GE(quad, 0) << c.before;
    ASSERT_GE(glyph, 0) << c.before;
    const glm::vec3 at = t->_picList[0]._position;
    EXPECT_EQ(at, v[quad + LowerLeft].position) << c.before;
    EXPECT_GE(at.x, v[glyph + LowerRight].position.x) << c.before;
    if (c.before == std::string("ab")) baseline = at.y;
    EXPECT_EQ(at.y, baseline) << c.before << ": on the line's baseline";
    if (c.before == std::string("hi ")) {
      EXPECT_GT(at.x - v[glyph + LowerRight].position.x, 2.0f) << "past the blank";
    }
    Frame();
    EXPECT_EQ(t->transform()->GetChild(0)->localPosition(), at) << c.before;
  }
}

// The sprite pattern demands a blank after the width. The second frame gives a wrongly queued
// picture the time to show up and be loaded.
TEST_F(PicMixTextTest, ATagWithoutTheBlankBeforeItsEndIsNotAPicture) {
  PicMixText* t = Text("<quad name=emoji_1 size=20 width=1/>");
  Frame();
  Frame();
  EXPECT_TRUE(t->_picList.empty());
  EXPECT_TRUE(loads.empty());
}

}  // namespace
