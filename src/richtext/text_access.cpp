/*
 * Sends text reads and writes to the accessors of the component's actual type, and cuts UTF-8 text
 * at character boundaries.
 */
#include "richtext/text_access.h"

#include "richtext/chat_link_text.h"
#include "richtext/link_sprite_text.h"

namespace richtext {

std::string TextOf(engine::Text& text) {
  if (auto* chat = dynamic_cast<ChatLinkText*>(&text)) return chat->GetText();
  if (auto* link = dynamic_cast<LinkSpriteText*>(&text)) return link->GetText();
  return text.text();
}

void SetTextOf(engine::Text& text, std::string value) {
  if (auto* chat = dynamic_cast<ChatLinkText*>(&text)) return chat->SetText(std::move(value));
  if (auto* link = dynamic_cast<LinkSpriteText*>(&text)) return link->SetText(std::move(value));
  text.SetText(std::move(value));
}

// Each round takes one lead byte and then its continuation bytes (10xxxxxx). For "aéb" and a count
// of 2, at goes to 1, then 3.
std::string FirstCharacters(const std::string& s, size_t count) {
  size_t at = 0;
  for (size_t n = 0; at < s.size() && n < count; ++n) {
    ++at;
    while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
  }
  return s.substr(0, at);
}

}  // namespace richtext
