/*
 * Reads and writes a text through the accessors of its run-time type, falling back to the engine's
 * for other types.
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

// Keep these branches matched with TextOf, or a text read one way is written another.
void SetTextOf(engine::Text& text, std::string value) {
  if (auto* chat = dynamic_cast<ChatLinkText*>(&text)) return chat->SetText(std::move(value));
  if (auto* link = dynamic_cast<LinkSpriteText*>(&text)) return link->SetText(std::move(value));
  text.SetText(std::move(value));
}

}  // namespace richtext
