// The markup patterns: what each recognises and its groups, and input that would make a
// pattern backtrack without end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "richtext/rich_patterns.h"

using namespace richtext;

namespace {

// The groups of the first match, "-" for a group that took no part; empty for no match.
std::vector<std::string> Groups(const Pattern& p, const std::string& subject) {
  std::vector<std::string> out;
  bool first = true;
  EXPECT_TRUE(p.ForEach(subject, [&](const Match& m) {
    if (!first) return;
    first = false;
    for (int g = 0; g < 7; ++g) out.push_back(m.Has(g) ? std::string(m.Group(g)) : "-");
  }));
  while (!out.empty() && out.back() == "-") out.pop_back();
  return out;
}

using V = std::vector<std::string>;

TEST(MarkupPatterns, GroupsOfEachForm) {
  struct Case {
    const Pattern& pattern;
    std::string subject;
    V groups;
  } cases[] = {
      {patterns::BracketImage(),
       "a[quad name=emoji_01 size=24 width=1 id=1][-]b",
       {"[quad name=emoji_01 size=24 width=1 id=1][-]", "name=emoji_01 size=24 width=1 id=1", "[-]"}},
      {patterns::QuadImage(),
       "<quad name=emoji_01 size=24 width=1 id=2/>",
       {"<quad name=emoji_01 size=24 width=1 id=2/>", "emoji_01", "24", "1", "id=2", "2", "/>"}},
      // The blank after the width is required, even without an id.
      {patterns::QuadImage(),
       "<quad name=icon size=24.5 width=1 />",
       {"<quad name=icon size=24.5 width=1 />", "icon", "24.5", "1", "-", "-", "/>"}},
      {patterns::QuadImage(), "<quad name=icon size=24 width=1/>", {}},
      {patterns::Href(), "<a href='shop'>buy</a>", {"<a href='shop'>buy</a>", "shop", "buy", "</a>"}},
      {patterns::Href(),
       "<a class=x\thref=bag target=y>open</a>",
       {"<a class=x\thref=bag target=y>open</a>", "bag", "open", "</a>"}},
      {patterns::Href(), "<a href=x>never closed", {}},
      {patterns::Sprite(),
       "<quad name=emoji_12 size=30 width=1.5 />",
       {"<quad name=emoji_12 size=30 width=1.5 />", "emoji", "12", "30", "1.5"}},
      {patterns::Sprite(), "<quad name=emoji_12 size=30 width=1.5/>", {}},
      {patterns::Link(), "<a link=shop>buy</a>", {"<a link=shop>buy</a>", "shop", "buy", "</a>"}},
      {patterns::Link(), "<a link=two words>buy</a>", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Groups(c.pattern, c.subject), c.groups) << c.pattern.text() << " on " << c.subject;
}

TEST(MarkupPatterns, EveryMatchLeftToRightAcrossLines) {
  std::vector<std::string> targets;
  // Single-line: the visible text may hold a line feed.
  ASSERT_TRUE(patterns::Href().ForEach("<a href=1>x</a> and <a href=2>y\nz</a>", [&](const Match& m) {
    targets.push_back(std::string(m.Group(1)) + ":" + std::string(m.Group(2)));
  }));
  EXPECT_EQ(targets, (V{"1:x", "2:y\nz"}));
  std::string out;
  ASSERT_TRUE(patterns::LooseWhitespace().ReplaceAll("xa b c <a link=q>", "", out));
  EXPECT_EQ(out, "xa bc<a link=q>") << "a blank after the letter a, and before the word link, stays";
}

TEST(MarkupPatterns, RunawayBacktrackingStopsAtTheMatchLimit) {
  // Thousands of anchors that never close: every start, target and '>' is tried against
  // the rest of the line.
  std::string hostile;
  for (int i = 0; i < 3000; ++i) hostile += "<a href=x>";
  std::string error;
  int seen = 0;
  EXPECT_FALSE(patterns::Href().ForEach(
      hostile, [&](const Match&) { ++seen; }, &error));
  EXPECT_EQ(seen, 0);
  EXPECT_NE(error.find("limit"), std::string::npos) << error;
  // Text that is not UTF-8 is refused, not misread.
  EXPECT_FALSE(patterns::Href().ForEach(
      std::string("<a href=x>\xff</a>"), [](const Match&) {}, &error));
}

}  // namespace
