// Text layout: quads only for visible glyphs and <quad> tags, the character-to-quad map,
// lines and cursor positions under wrapping and alignment, rich-text tags, best fit,
// preferred sizes, and input that must not break the layout.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "engine/content/font.h"
#include "engine/content/texture2d.h"
#include "engine/core/utf8.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/text_generator.h"
#include "support/test_dirs.h"

using namespace engine;

namespace {

std::shared_ptr<Font> TestFont() {
  static auto font = Font::FromBytes(
      std::make_shared<const std::string>(testing_support::ReadFile("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")),
      "msyh", 16, nullptr);
  return font;
}

TextGenerationSettings Box(float w, float h, TextAnchor anchor = TextAnchor::UpperLeft) {
  TextGenerationSettings s;
  s.font = TestFont();
  s.fontSize = 16;
  s.generationExtents = {w, h};
  s.pivot = {0, 1};  // local space: x from 0 to the right, y from 0 down to -h
  s.textAnchor = anchor;
  return s;
}

TEST(TextGeneratorTest, QuadsForVisibleGlyphsAndQuadTagsOnly) {
  struct Case {
    const char* text;
    int quads;
    std::vector<int> map;  // per code point: its quad or -1
  };
  const Case cases[] = {
      {"ab", 2, {0, 1}},
      {"a b\nc", 3, {0, -1, 1, -1, 2}},
      {"<b>a</b>", 1, {-1, -1, -1, 0, -1, -1, -1, -1}},
      {"x<quad size=20 width=2 height=1/>y", 3, {0,  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                 -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1,  2}},
      {"你 好", 2, {0, -1, 1}},
      {"<nope>", 6, {0, 1, 2, 3, 4, 5}},  // not a tag: plain text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextGenerator g;
    ASSERT_TRUE(g.Populate(c.text, Box(500, 100)));
    EXPECT_EQ(g.quadCount(), c.quads);
    EXPECT_EQ(g.characterQuads(), c.map);
    EXPECT_EQ(g.verts().size(), static_cast<size_t>(c.quads) * 4);
  }
  // The quad tag's quad is 20 high and twice as wide, drawn in no colour.
  TextGenerator g;
  g.Populate("x<quad size=20 width=2 height=1/>y", Box(500, 100));
  const UIVertex* q = &g.verts()[4];
  EXPECT_FLOAT_EQ(q[2].position.x - q[0].position.x, 40);
  EXPECT_FLOAT_EQ(q[2].position.y - q[0].position.y, 20);
  EXPECT_EQ(q[0].color.a, 0);
}

TEST(TextGeneratorTest, WrapsAtSpacesAndBetweenChineseCharacters) {
  TextGenerator g;
  // Each word fits alone; two do not.
  ASSERT_TRUE(g.Populate("hello world again", Box(60, 200)));
  ASSERT_EQ(g.lineCount(), 3);
  EXPECT_EQ(g.lines()[1].startCharIdx, 6);   // "world"
  EXPECT_EQ(g.lines()[2].startCharIdx, 12);  // "again"
  // Lines go down by the font's line height; every line starts at the left edge.
  const float step = g.lines()[0].topY - g.lines()[1].topY;
  EXPECT_GT(step, 10);
  EXPECT_FLOAT_EQ(g.characters()[6].cursorPos.x, 0);
  EXPECT_FLOAT_EQ(g.characters()[6].cursorPos.y, g.lines()[1].topY);
  EXPECT_GT(g.characters()[7].cursorPos.x, g.characters()[6].cursorPos.x);

  // Chinese breaks between any two characters, but never before closing punctuation.
  ASSERT_TRUE(g.Populate("一二三四五，六", Box(16 * 5 + 2, 200)));
  ASSERT_EQ(g.lineCount(), 2);
  EXPECT_EQ(g.lines()[1].startCharIdx, 4);  // "五，" moved down together

  // Overflow keeps one line however long.
  TextGenerationSettings s = Box(60, 200);
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  g.Populate("hello world again", s);
  EXPECT_EQ(g.lineCount(), 1);
  EXPECT_GT(g.size().x, 60);
}

TEST(TextGeneratorTest, AlignsLinesAndTruncatesBelowTheRectangle) {
  TextGenerator left, centre, right;
  left.Populate("ab", Box(200, 100, TextAnchor::UpperLeft));
  centre.Populate("ab", Box(200, 100, TextAnchor::MiddleCenter));
  right.Populate("ab", Box(200, 100, TextAnchor::LowerRight));
  const float width = left.size().x;
  EXPECT_FLOAT_EQ(left.characters()[0].cursorPos.x, 0);
  EXPECT_NEAR(centre.characters()[0].cursorPos.x, (200 - width) / 2, 1);
  EXPECT_NEAR(right.characters()[0].cursorPos.x, 200 - width, 1);
  EXPECT_FLOAT_EQ(left.lines()[0].topY, 0);
  EXPECT_NEAR(right.lines()[0].topY, -(100 - right.size().y), 1);

  // Three lines in room for two: the third is cut off, with no quads.
  TextGenerator g;
  TextGenerationSettings s = Box(200, 2.5f * static_cast<float>(GlyphAtlas::For(TestFont()).LineHeight(16)));
  g.Populate("a\nb\nc", s);
  EXPECT_EQ(g.lineCount(), 2);
  EXPECT_EQ(g.quadCount(), 2);
  EXPECT_EQ(g.characterQuads()[4], -1);
  s.verticalOverflow = VerticalWrapMode::Overflow;
  g.Populate("a\nb\nc", s);
  EXPECT_EQ(g.lineCount(), 3);
}

TEST(TextGeneratorTest, RichTextTagsSetSizeColourAndStyle) {
  TextGenerator g;
  ASSERT_TRUE(g.Populate("a<size=32>b</size><color=#ff000080>c</color><color=blue>d</color><i>e</i>", Box(500, 100)));
  ASSERT_EQ(g.quadCount(), 5);
  auto height = [&](int q) { return g.verts()[q * 4 + 1].position.y - g.verts()[q * 4].position.y; };
  EXPECT_GT(height(1), height(0) * 1.5f);  // "b" at 32 pixels
  EXPECT_EQ(g.verts()[8].color, glm::vec4(1, 0, 0, 128 / 255.0f));
  EXPECT_EQ(g.verts()[12].color, glm::vec4(0, 0, 1, 1));
  const UIVertex* e = &g.verts()[16];  // italic: the top leans right
  EXPECT_GT(e[1].position.x, e[0].position.x);
  // With rich text off the tags are text.
  TextGenerationSettings s = Box(500, 100);
  s.richText = false;
  g.Populate("<b>a</b>", s);
  EXPECT_EQ(g.quadCount(), 8);
}

TEST(TextGeneratorTest, BestFitAndPreferredSizes) {
  TextGenerationSettings s = Box(100, 30);
  s.resizeTextForBestFit = true;
  s.resizeTextMinSize = 8;
  s.resizeTextMaxSize = 60;
  TextGenerator g;
  g.Populate("Hi", s);
  EXPECT_GT(g.fontSizeUsedForBestFit(), 16);
  EXPECT_LE(g.size().y, 30);
  g.Populate(
      "a long text that cannot fit in so small a box at any size at all, said three times over; "
      "a long text that cannot fit in so small a box at any size at all, said three times over; "
      "a long text that cannot fit in so small a box at any size at all, said three times over",
      s);
  EXPECT_EQ(g.fontSizeUsedForBestFit(), 8);

  TextGenerator p;
  const float one = p.GetPreferredWidth("abc", Box(10, 10));
  EXPECT_NEAR(p.GetPreferredWidth("abcabc", Box(10, 10)), 2 * one, 2);
  EXPECT_GT(p.GetPreferredHeight("abc abc abc", Box(30, 10)), p.GetPreferredHeight("abc", Box(30, 10)) * 2);
}

// A glyph measured and placed in one load is the glyph measured, then placed: the same
// metrics and the same pixels in the atlas, in the one growth a long text needs.
TEST(TextGeneratorTest, GlyphsPreparedInOneLoadMatchMeasuredThenPlaced) {
  auto bytes = TestFont()->bytes();
  auto a = Font::FromSource(bytes, "a", 16, nullptr), b = Font::FromSource(bytes, "b", 16, nullptr);
  GlyphAtlas& measured = GlyphAtlas::For(a);
  GlyphAtlas& prepared = GlyphAtlas::For(b);
  const std::u32string chars = U"A中g文\U0001F6F8";  // the last one the font lacks
  for (FontStyle style : {FontStyle::Normal, FontStyle::Bold}) {
    for (char32_t ch : chars) {
      Glyph& m = measured.Metrics(ch, 20, style);
      ASSERT_TRUE(measured.Place(m, ch, 20, style));
      const Glyph& p = prepared.Prepared(ch, 20, style);
      ASSERT_TRUE(p.placed);
      EXPECT_EQ(std::tie(p.advance, p.left, p.top, p.width, p.height, p.missing, p.atlasX, p.atlasY),
                std::tie(m.advance, m.left, m.top, m.width, m.height, m.missing, m.atlasX, m.atlasY))
          << static_cast<uint32_t>(ch);
    }
  }
  EXPECT_EQ(measured.texture()->pixels(), prepared.texture()->pixels());

  // 3,000 new glyphs: the atlas is sized for them before the first is drawn.
  std::u32string codes;
  for (char32_t c = 0x4E00; c < 0x4E00 + 3000; ++c) codes += c;
  const std::string text = EncodeUtf8(codes);
  auto fresh = Font::FromSource(bytes, "c", 24, nullptr);
  TextGenerationSettings s = Box(1000, 100000);
  s.font = fresh;
  s.fontSize = 24;
  TextGenerator g;
  ASSERT_TRUE(g.Populate(text, s));
  EXPECT_EQ(GlyphAtlas::For(fresh).width(), 2048);
  EXPECT_EQ(GlyphAtlas::For(fresh).generation(), 2u) << "grown once";
}

TEST(TextGeneratorTest, HostileTextsLayOutWithoutHarm) {
  TextGenerator g;
  // A missing glyph is the font's missing-glyph box: one quad, never a crash.
  ASSERT_TRUE(g.Populate("\xF0\x9F\x9B\xB8", Box(100, 100)));  // a character the font lacks
  EXPECT_EQ(g.quadCount(), 1);
  // 100,000 characters, truncated to the box: only the visible lines make quads.
  std::string big;
  for (int i = 0; i < 100000; ++i) big += static_cast<char>('a' + i % 26);
  ASSERT_TRUE(g.Populate(big, Box(300, 100)));
  EXPECT_GT(g.quadCount(), 0);
  EXPECT_LT(g.quadCount(), 2000);
  EXPECT_EQ(g.characterCount(), 100000);
  // Broken markup, absurd sizes, broken UTF-8, a zero-sized box, no font.
  EXPECT_TRUE(g.Populate("<size=999999>a</size><size=-3>b<color=#zz>c<quad size=1e30/>\xE4\xBD", Box(100, 100)));
  EXPECT_TRUE(g.Populate("hello", Box(0, 0)));
  EXPECT_EQ(g.quadCount(), 0);
  TextGenerationSettings none = Box(100, 100);
  none.font = nullptr;
  EXPECT_FALSE(g.Populate("hello", none));
  EXPECT_EQ(g.quadCount(), 0);
}

}  // namespace
