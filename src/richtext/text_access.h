#pragma once
// The text property of any text component as the scripts see it: the rich-text components
// read and write it through their own accessors (which rewrite markup and mark their links
// and pictures for rebuild), plain texts through the engine's.
#include <string>

namespace engine {
class Text;
}

namespace richtext {

std::string TextOf(engine::Text& text);
void SetTextOf(engine::Text& text, std::string value);

}  // namespace richtext
