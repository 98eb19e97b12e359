/*
 * Keeps the full text in words while the component shows a prefix of it: Begin takes the text and
 * blanks it, ShowFirst writes a prefix, and Stop writes words back. OnCreate has to find the text
 * first.
 */
#include "richtext/text_reveal.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/ui/text.h"
#include "richtext/text_access.h"

namespace richtext {

void TextReveal::OnCreate() { myText = sceneObject()->GetComponent<engine::Text>(); }

bool TextReveal::Begin() {
  engine::Text* text = myText.Get();
  if (!text) return false;
  timer = 0;
  currentPos = 0;
  // Must come before the blanking, which would otherwise be taken as the words.
  TakeWords(*text);
  SetTextOf(*text, "");
  isActive = true;
  return true;
}

void TextReveal::TakeWords(engine::Text& text) {
  words = TextOf(text);
  typing_ = engine::TextTyping(words, text.supportRichText());
}

void TextReveal::ShowFirst(int32_t count) {
  // Without the clamp, a negative count would turn into a huge size_t.
  if (engine::Text* text = myText.Get()) SetTextOf(*text, typing_.First(static_cast<size_t>(std::max(count, 0))));
}

int32_t TextReveal::Length() const { return static_cast<int32_t>(typing_.typedLength()); }

void TextReveal::Stop() {
  isActive = false;
  timer = 0;
  currentPos = 0;
  if (engine::Text* text = myText.Get()) SetTextOf(*text, words);
}

}  // namespace richtext
