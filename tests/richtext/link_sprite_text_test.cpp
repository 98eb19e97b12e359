// The link sprite text: its model of the drawn characters, link ranges in characters of the
// laid-out text, the link colour, pictures' sizes and bundles, press and click events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "richtext/link_sprite_text.h"
#include "rich_fixture.h"

using namespace richtext;
using richtext_test::RichFixture;

namespace {

// Feeds raw markup to LinkSpriteText and reads back what it built: the model of drawn characters,
// the rewritten output, the link ranges and the pooled images. Line() runs a frame before
// returning, because a character can only be tapped once its quad is laid out, and both link
// events are appended to events_ so their order can be compared. Indexes count characters of the
// rewritten output, colour tags included.
class LinkSpriteTextTest : public RichFixture {
 protected:
  LinkSpriteText* Line(const std::string& s) {
    LinkSpriteText* t = MakeText<LinkSpriteText>({600, 100});
    t->SetText(s);
    Frame();
    t->onLinkClick.AddListener([this](const std::string& v) { events_.push_back("click " + v); });
    t->onLinkDown.AddListener([this](const std::string& v) { events_.push_back("down " + v); });
    return t;
  }
  std::vector<std::string> events_;
};

using V = std::vector<std::string>;

TEST_F(LinkSpriteTextTest, TheModelDropsBlanksAndMarkupAndTheLinkCoversItsVisibleText) {
  LinkSpriteText* t = Line("x <a link=shop>buy</a>");
  EXPECT_EQ(t->_vertexText, "xbuy");
  EXPECT_EQ(t->GetText(), "x <color=blue>buy</color>");
  ASSERT_EQ(t->_mLinkInfos.size(), 1u);
  // "x", the blank and the 12 characters of "<color=blue>" come before it.
  EXPECT_EQ(t->_mLinkInfos[0].StartIndex, 14);
  // EndIndex is inclusive: b, u and y sit at 14, 15 and 16.
  EXPECT_EQ(t->_mLinkInfos[0].EndIndex, 16);

  // Line feeds and blanks go along with the tags, while a picture tag leaves a single & in the
  // model.
  struct Case {
    std::string text, vertexText;
  } models[] = {
      {"la <a link=q>go</a>", "la go"},  // a blank after the letter a stays
      {"<color=red>r</color>\ns t", "rst"},
      {"p<quad name=emoji_1 size=20 width=1 id=1/>q", "p&q"},
  };
  for (const Case& c : models) {
    t->SetText(c.text);
    EXPECT_EQ(t->_vertexText, c.vertexText) << c.text;
  }
}

TEST_F(LinkSpriteTextTest, TwoLinksBothClickableWithPressAndClick) {
  LinkSpriteText* t = Line("<a link=one>first</a> and <a link=two>second</a>");
  ASSERT_EQ(t->_mLinkInfos.size(), 2u);
  EXPECT_EQ(t->_mLinkInfos[0].StartIndex, 12);
  // Opening tag 12, "first" 5, closing tag 8, " and " 5, second opening tag 12: the link starts at
  // 42.
  EXPECT_EQ(t->_mLinkInfos[1].StartIndex, 12 + 5 + 8 + 5 + 12);
  Tap(CentreOf(*t, t->_mLinkInfos[1].StartIndex));
  Tap(CentreOf(*t, t->_mLinkInfos[0].EndIndex));
  // 25 is the blank after the closing tag and 26 the letter a, outside both ranges, so this tap
  // must record nothing.
  Tap(CentreOf(*t, 12 + 5 + 8 + 1));  // "and"
  EXPECT_EQ(events_, (V{"down two", "click two", "down one", "click one"}));
}

TEST_F(LinkSpriteTextTest, LinkColourAndEmptyText) {
  LinkSpriteText* t = Line("<a link=a>x</a>");
  t->SetLinkColor("red");
  EXPECT_EQ(t->GetText(), "<color=blue>x</color>") << "shown at the next rebuild";
  t->SetVerticesDirty();
  EXPECT_EQ(t->GetText(), "<color=red>x</color>");
  t->SetText("<a link=a>x</a><a link=b>y</a>");
  EXPECT_EQ(t->GetText(), "<color=red>x</color><color=red>y</color>");
  // The same text again keeps the output laid out.
  t->SetText("<a link=a>x</a><a link=b>y</a>");
  EXPECT_EQ(t->text(), "<color=red>x</color><color=red>y</color>");

  t->SetText("");
  EXPECT_EQ(t->GetText(), "");
  // Ranges left over from the old text would point at characters that are gone.
  EXPECT_TRUE(t->_mLinkInfos.empty());
  t->SetText("");  // already empty: nothing changes
  EXPECT_EQ(t->originText, "");
}

TEST_F(LinkSpriteTextTest, PictureSizesAndBundles) {
  engine::LogCapture log;
  // The emoji's 20 is doubled to 40, the fractional 20.5 ends at 16 with a warning, and bigGear
  // keeps its plain 20.
  struct Case {
    std::string tag, load;
    float side;
    bool warned;
  } cases[] = {
      {"<quad name=emoji_2 size=20 width=1 id=2/>", "tex_emoji/emoji_2", 40, false},
      {"<quad name=emoji_2 size=20.5 width=1 id=2/>", "tex_emoji/emoji_2", 16, true},
      {"<quad name=bigGear size=20 width=1 id=1/>", "tex_item/bigGear", 20, false},  // no gear rule here
  };
  for (const Case& c : cases) {
    log.Clear();
    loads.clear();
    LinkSpriteText* t = Line("a" + c.tag);
    ASSERT_EQ(t->_mImagesPool.entries().size(), 1u) << c.tag;
    engine::Image* pic = t->_mImagesPool.entries()[0].Get();
    EXPECT_EQ(pic->rectTransform()->sizeDelta(), glm::vec2(c.side)) << c.tag;
    EXPECT_EQ(loads, V{c.load}) << c.tag;
    EXPECT_EQ(log.Has(engine::LogLevel::Warning, "无法正常解析大小"), c.warned) << c.tag;
    // Placed below the top of its placeholder, which collapses.
    int a = QuadVertexOf(t->currentLayout(), t->mesh(), t->_mImagesVertexIndex[0]);
    ASSERT_GE(a, 0);
    const auto& v = t->mesh().vertices();
    // These two corners are diagonal, so equal positions mean the quad has no area and the
    // placeholder draws nothing.
    EXPECT_EQ(v[a + 3].position, v[a + 1].position);
    // The drop is 0.625 of the side: 25 for 40, 10 for 16, 12.5 for 20.
    EXPECT_FLOAT_EQ(pic->rectTransform()->anchoredPosition().y, v[a + 1].position.y - c.side * 0.625f);
    engine::Destroy(t->sceneObject());
    Frame();
  }
}

}  // namespace
