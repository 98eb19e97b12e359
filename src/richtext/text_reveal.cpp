/*
 * Holds the state of a reveal: Begin stores the full text and blanks the component, ShowFirst
 * displays a prefix, and Stop puts the stored text back.
 */
#include "richtext/text_reveal.h"

#include "engine/core/scene_object.h"
#include "engine/ui/text.h"
#include "richtext/markup_pattern.h"
#include "richtext/text_access.h"

namespace richtext {

void TextReveal::OnCreate() { myText = sceneObject()->GetComponent<engine::Text>(); }

bool TextReveal::Begin() {
  engine::Text* text = myText.Get();
  if (!text) return false;
  timer = 0;
  currentPos = 0;
  // Must come before the blanking below, since words is then the only copy that ShowFirst and Stop
  // can show.
  words = TextOf(*text);
  SetTextOf(*text, "");
  isActive = true;
  return true;
}

void TextReveal::ShowFirst(int32_t count) {
  if (engine::Text* text = myText.Get()) SetTextOf(*text, FirstCharacters(words, static_cast<size_t>(count)));
}

int32_t TextReveal::Length() const { return static_cast<int32_t>(CodePointCount(words)); }

void TextReveal::Stop() {
  isActive = false;
  timer = 0;
  currentPos = 0;
  if (engine::Text* text = myText.Get()) SetTextOf(*text, words);
}

}  // namespace richtext
