#pragma once
// The markup patterns of the rich-text components, each compiled once per process on first
// use. Texts are kept exactly as the components' senders rely on them.
#include "richtext/markup_pattern.h"

namespace richtext::patterns {

// "[quad …][-]": the bracket form of a picture (group 1: its attributes).
const Pattern& BracketImage();
// "<quad name=… size=… width=… [id=…] …/>": 1 the sprite name, 2 the size, 3 the width,
// 4 the whole id text ("id=2"), 5 the id number, 6 the closing "/>".
const Pattern& QuadImage();
// "<a … href=target …>visible</a>": 1 the target, 2 the visible text, 3 "</a>".
const Pattern& Href();
// "<quad name=letters_number size=… width=… />" (no options): 1 the letters, 2 the number,
// 3 the size, 4 the width.
const Pattern& Sprite();
// "<a link=target>visible</a>": 1 the target, 2 the visible text, 3 "</a>".
const Pattern& Link();
// What the link sprite text drops from its model of the drawn characters.
const Pattern& ColorOpen();
const Pattern& LooseWhitespace();

}  // namespace richtext::patterns
