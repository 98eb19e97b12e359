/*
 * Compiles each markup pattern at its first use and keeps it for the process. Groups are read by
 * number, so a new group must not shift the existing ones.
 */
#include "richtext/rich_patterns.h"

namespace richtext::patterns {

const Pattern& BracketImage() {
  static const Pattern p(R"re(\[quad (.*?)\](\[-\]))re", Pattern::SingleLine);
  return p;
}

const Pattern& QuadImage() {
  static const Pattern p(R"re(<quad name=(.+?) size=(\d*\.?\d+%?) width=(\d*\.?\d+%?) (id=(\d*\.?\d+%?))?.*?(/>))re",
                         Pattern::SingleLine);
  return p;
}

const Pattern& Href() {
  static const Pattern p(R"re(<a.*?(?: |\t|\r|\n)?href=[\']?(.+?)[\']?(?:(?: |\t|\r|\n)+.*?)?>(.*?)(</a>))re",
                         Pattern::SingleLine);
  return p;
}

const Pattern& Sprite() {
  // Wants exactly one blank between the parts; the name "emoji_12" gives "emoji" as group 1 and
  // "12" as group 2.
  static const Pattern p(R"re(<quad name=([a-zA-Z]+?)_(\d*\.?\d+%?) size=(\d*\.?\d+%?) width=(\d*\.?\d+%?) />)re",
                         Pattern::None);
  return p;
}

const Pattern& Link() {
  static const Pattern p(R"re(<a link=([^>\n\s]+)>(.*?)(</a>))re", Pattern::SingleLine);
  return p;
}

const Pattern& ColorOpen() {
  static const Pattern p("<color.*?>", Pattern::None);
  return p;
}

const Pattern& LooseWhitespace() {
  // Spares a blank that follows an "a" or stands before "link", so a link tag's opening survives:
  // "x y" has a match, "a b" has none.
  static const Pattern p(R"re((?<!a)\s(?!link))re", Pattern::None);
  return p;
}

}  // namespace richtext::patterns
