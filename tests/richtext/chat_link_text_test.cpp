// The chat line: links rewritten to blue text over the characters they cover, a link
// wrapped over two lines, pictures from the right bundles at the right size over their
// placeholders, the picture pool, taps on links and pictures through the event system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "richtext/chat_href_click.h"
#include "richtext/chat_link_text.h"
#include "rich_fixture.h"

using namespace richtext;
using richtext_test::RichFixture;

namespace {

class ChatLinkTextTest : public RichFixture {
 protected:
  ChatLinkText* Line(const std::string& s, glm::vec2 size = {600, 100}) {
    ChatLinkText* t = MakeText<ChatLinkText>(size);
    t->SetText(s);
    Frame();
    clicks.clear();
    t->m_OnHrefClick.AddListener([this](const std::string& v) { clicks.push_back("href " + v); });
    t->m_OnImageClick.AddListener([this](const std::string& v) { clicks.push_back("image " + v); });
    return t;
  }
  std::vector<std::string> Take() { return std::exchange(clicks, {}); }
  std::vector<std::string> clicks;
};

using V = std::vector<std::string>;

TEST_F(ChatLinkTextTest, ALinkBecomesBlueTextOverItsOwnCharacters) {
  ChatLinkText* t = Line("abcd<a href=shop>12345678</a>tail");
  EXPECT_EQ(t->m_OutputText, "abcd<color=blue>12345678</color>tail");
  ASSERT_EQ(t->m_HrefInfos.size(), 1u);
  // 4 plain characters and the 12 of "<color=blue>" come first.
  EXPECT_EQ(t->m_HrefInfos[0].startIndex, 16);
  EXPECT_EQ(t->m_HrefInfos[0].endIndex, 23);
  EXPECT_EQ(t->m_HrefInfos[0].name, "shop");
  ASSERT_EQ(t->m_HrefInfos[0].boxes.size(), 1u);

  Tap(CentreOf(*t, 16));
  Tap(CentreOf(*t, 23));
  Tap(CentreOf(*t, 2));  // plain text: nothing
  EXPECT_EQ(Take(), (V{"href shop", "href shop"}));

  // Two links: each its own range and target; the quoted form too.
  t->SetText("x<a href='a'>one</a> y <a href=b>two</a>");
  Frame();
  ASSERT_EQ(t->m_HrefInfos.size(), 2u);
  EXPECT_EQ(t->m_HrefInfos[0].startIndex, 13);
  EXPECT_EQ(t->m_HrefInfos[1].startIndex, 13 + 3 + 8 + 3 + 12);
  Tap(CentreOf(*t, t->m_HrefInfos[1].startIndex + 1));
  Tap(CentreOf(*t, t->m_HrefInfos[0].endIndex));
  EXPECT_EQ(Take(), (V{"href b", "href a"}));
}

TEST_F(ChatLinkTextTest, ALinkWrappedOverTwoLinesHasTwoRectanglesEachRaisingItOnce) {
  // Narrow enough that the long link wraps after "aaaa ".
  ChatLinkText* t = Line("aaaa <a href=far>bbbbbbbb cccccccc</a>", {160, 100});
  ASSERT_EQ(t->m_HrefInfos.size(), 1u);
  const HrefInfo& link = t->m_HrefInfos[0];
  ASSERT_EQ(link.boxes.size(), 2u);
  EXPECT_GT(link.boxes[0].y, link.boxes[1].y) << "the second rectangle lies on the line below";
  Tap(CentreOf(*t, link.startIndex));
  EXPECT_EQ(Take(), (V{"href far"}));
  Tap(CentreOf(*t, link.endIndex));
  EXPECT_EQ(Take(), (V{"href far"}));
}

TEST_F(ChatLinkTextTest, PicturesComeFromTheirBundleAtTheirSize) {
  struct Case {
    std::string markup;
    std::string load;
    float side;
  } cases[] = {
      {"[quad name=emoji_01 size=24 width=1 id=1][-]", "tex_emoji/emoji_01", 24},
      {"[quad name=emoji_01 size=24 width=1 id=2][-]", "tex_emoji/emoji_01", 48},
      {"<quad name=emojiGear_2 size=20 width=1 id=1/>", "tex_arm/emojiGear_2", 20},  // "Gear" is asked first
      {"<quad name=sword size=30 width=1 id=1/>", "tex_item/sword", 30},
      {"<quad name=coin size=16 width=1 />", "tex_item/coin", 16},            // no id: the size alone
      {"<quad name=huge size=999999 width=1 id=9/>", "tex_item/huge", 1024},  // bounded
  };
  for (const Case& c : cases) {
    ChatLinkText* t = Line("ab" + c.markup + "cd");
    loads.clear();
    t->SetText("ab" + c.markup + "cd!");  // the picture is reused: no new load for the same sprite
    Frame();
    ASSERT_EQ(t->m_ImageInfos.size(), 1u) << c.markup;
    EXPECT_EQ(t->m_ImageInfos[0].ImageSize, glm::vec2(c.side)) << c.markup;
    EXPECT_TRUE(loads.empty()) << c.markup;
    engine::Image* pic = t->m_ImagesPool.entries()[0].Get();
    ASSERT_TRUE(pic && pic->sprite()) << c.markup;
    EXPECT_EQ(c.load.substr(c.load.find('/') + 1), pic->sprite()->GetName());
    EXPECT_EQ(pic->sceneObject()->layer(), 5) << "in the text's layer";
    engine::Destroy(t->sceneObject());
    Frame();
  }
  // The bracket form is stored as the quad tag.
  ChatLinkText* t = Line("[quad name=emoji_01 size=24 width=1 id=1][-]");
  EXPECT_EQ(t->GetText(), "<quad name=emoji_01 size=24 width=1 id=1/>");
}

TEST_F(ChatLinkTextTest, APictureCoversItsPlaceholderWhichDrawsNothing) {
  ChatLinkText* t = Line("ab<quad name=emoji_01 size=16 width=1 id=1/>cd");
  ASSERT_EQ(t->m_ImagesVertexIndex.size(), 1u);
  const int carrier = t->m_ImagesVertexIndex[0];
  EXPECT_EQ(t->m_OutputText[static_cast<size_t>(carrier)], '>');
  const auto& verts = t->mesh().vertices();
  int a = QuadVertexOf(t->currentLayout(), t->mesh(), carrier);
  ASSERT_GE(a, 0);
  for (int k = 1; k < 4; ++k) EXPECT_EQ(verts[a + k].position, verts[a].position) << "collapsed";
  engine::Image* pic = t->m_ImagesPool.entries()[0].Get();
  glm::vec2 lowerLeft(verts[a].position);
  EXPECT_EQ(pic->rectTransform()->anchoredPosition(), lowerLeft + glm::vec2(8, 8));
  // The tap area is the picture itself.
  ASSERT_EQ(t->m_ImageInfos[0].ImageBoxes.size(), 1u);
  EXPECT_EQ(t->m_ImageInfos[0].ImageBoxes[0], engine::Rect(lowerLeft.x, lowerLeft.y, 16, 16));
}

TEST_F(ChatLinkTextTest, PooledPicturesAreDisabledNotDestroyed) {
  const std::string pic = "<quad name=emoji_01 size=16 width=1 id=1/>";
  ChatLinkText* t = Line(pic + pic + pic);
  auto pool = t->m_ImagesPool.entries();
  ASSERT_EQ(pool.size(), 3u);
  t->SetText("only " + pic);
  Frame();
  ASSERT_EQ(t->m_ImagesPool.entries().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(pool[i]) << "slot " << i << " still exists";
    EXPECT_EQ(t->m_ImagesPool.entries()[i].Get(), pool[i].Get());
    EXPECT_EQ(pool[i]->enabled(), i == 0) << "slot " << i;
  }
  t->SetText(pic + pic);
  Frame();
  EXPECT_TRUE(pool[1]->enabled()) << "reused in pool order";
}

TEST_F(ChatLinkTextTest, TapsOnPicturesRaiseTheWholeIdTextAndSkipPicturesWithoutId) {
  ChatLinkText* t = Line("<quad name=emoji_01 size=16 width=1 id=1/>  <quad name=coin size=16 width=1 />");
  ASSERT_EQ(t->m_ImageInfos.size(), 2u);
  Tap(Screen(*t, t->m_ImageInfos[0].ImageBoxes[0].center()));
  Tap(Screen(*t, t->m_ImageInfos[1].ImageBoxes[0].center()));
  EXPECT_EQ(Take(), (V{"image id=1"}));
}

TEST_F(ChatLinkTextTest, ChatHrefClickLogsLinkAndPictureTaps) {
  ChatLinkText* t = Line("<a href=shop>buy</a> <quad name=emoji_01 size=16 width=1 id=3/>");
  auto* logger = t->sceneObject()->AddComponent<ChatHrefClick>();
  engine::LogCapture log;
  Tap(CentreOf(*t, t->m_HrefInfos[0].startIndex));
  Tap(Screen(*t, t->m_ImageInfos[0].ImageBoxes[0].center()));
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "点击了 shop"));
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "点击了 id=3"));
  // Disabled, it stops logging links; pictures still are, and once only after re-enabling.
  logger->SetEnabled(false);
  log.Clear();
  Tap(CentreOf(*t, t->m_HrefInfos[0].startIndex));
  Tap(Screen(*t, t->m_ImageInfos[0].ImageBoxes[0].center()));
  EXPECT_EQ(log.Count("点击了 shop"), 0u);
  EXPECT_EQ(log.Count("点击了 id=3"), 1u);
  logger->SetEnabled(true);
  log.Clear();
  Tap(Screen(*t, t->m_ImageInfos[0].ImageBoxes[0].center()));
  EXPECT_EQ(log.Count("点击了 id=3"), 1u);
}

TEST_F(ChatLinkTextTest, BadMarkupNeverBreaksTheLine) {
  engine::LogCapture log;
  struct Case {
    std::string text;
    size_t links, pictures;
  } cases[] = {
      {"<a href=x>never closed", 0, 0},
      {"<a href=x><a href=y>nested</a></a>", 1, 0},
      {"<quad name=a size=0 width=1 id=1/>", 0, 1},
      {"<quad name=a size=1e9 width=1 id=1/>", 0, 0},  // not a size the markup knows: left to the layout
      {"<quad name=a size=% width=1 id=1/>", 0, 0},
      {"<quad name=missing_1 size=16 width=1 id=1/>", 0, 1},  // no such sprite: an empty picture
  };
  for (const Case& c : cases) {
    ChatLinkText* t = Line(c.text);
    EXPECT_EQ(t->m_HrefInfos.size(), c.links) << c.text;
    EXPECT_EQ(t->m_ImageInfos.size(), c.pictures) << c.text;
    Tap({400, 300});
    engine::Destroy(t->sceneObject());
    Frame();
  }
  EXPECT_TRUE(log.Contains("no sprite \"missing_1\" in the bundle \"tex_item\""));

  // Ten thousand links in one line: all of them found.
  std::string many;
  for (int i = 0; i < 10000; ++i) many += "<a href=" + std::to_string(i) + ">l</a>";
  ChatLinkText* t = Line(many, {2000, 2000});
  EXPECT_EQ(t->m_HrefInfos.size(), 10000u);
  EXPECT_EQ(t->m_HrefInfos.back().name, "9999");

  // A line the patterns give up on is shown as it is, and says so.
  std::string hostile;
  for (int i = 0; i < 3000; ++i) hostile += "<a href=x>";
  log.Clear();
  t->SetText(hostile);
  Frame();
  EXPECT_TRUE(t->m_HrefInfos.empty());
  EXPECT_EQ(t->m_OutputText, hostile);
  EXPECT_TRUE(log.Contains("shown as plain text"));
}

}  // namespace
