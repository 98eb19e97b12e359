#include "richtext/typewriter_effect.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/text.h"
#include "richtext/markup_pattern.h"
#include "richtext/text_access.h"

namespace richtext {

void TypewriterEffect::OnCreate() { myText = sceneObject()->GetComponent<engine::Text>(); }

void TypewriterEffect::StartEffect() {
  engine::Text* text = myText.Get();
  if (!text) return;
  timer = 0;
  currentPos = 0;
  words = TextOf(*text);
  SetTextOf(*text, "");
  isActive = true;
  if (words.empty()) Stop();  // nothing to reveal
}

void TypewriterEffect::OnUpdate() {
  if (!isActive) return;
  timer += engine::Time::deltaTime();
  if (timer < charsPerSecond) return;
  timer = 0;
  currentPos += 1;
  if (engine::Text* text = myText.Get()) SetTextOf(*text, FirstCharacters(words, static_cast<size_t>(currentPos)));
  if (static_cast<size_t>(currentPos) >= CodePointCount(words)) Stop();
}

void TypewriterEffect::Stop() {
  isActive = false;
  timer = 0;
  currentPos = 0;
  if (engine::Text* text = myText.Get()) SetTextOf(*text, words);
}

}  // namespace richtext
