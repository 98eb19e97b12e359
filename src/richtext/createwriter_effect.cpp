#include "richtext/createwriter_effect.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/text.h"
#include "richtext/markup_pattern.h"
#include "richtext/text_access.h"

namespace richtext {

// Seconds per character; an empty text has none to pace (it is shown at once).
void CreatewriterEffect::Derive() {
  size_t n = CodePointCount(words);
  charsPerSecond = n > 0 ? allTime / static_cast<float>(n) : 0.0f;
}

// Characters due after `timer` seconds. A little slack for the rounding of many summed
// frame times, which must not hold the last character back past allTime.
int32_t CreatewriterEffect::Shown() const {
  if (charsPerSecond <= 0) return 0;
  return static_cast<int32_t>(std::floor(timer / charsPerSecond + 1e-3f));
}

void CreatewriterEffect::OnCreate() {
  myText = sceneObject()->GetComponent<engine::Text>();
  if (engine::Text* text = myText.Get()) words = TextOf(*text);
  m_timer = 0;
  Derive();
  currentPos = Shown();
}

void CreatewriterEffect::StartEffect() {
  engine::Text* text = myText.Get();
  if (!text) return;
  timer = 0;
  currentPos = 0;
  words = TextOf(*text);
  SetTextOf(*text, "");
  isActive = true;
  Derive();
  if (charsPerSecond <= 0) Stop();
}

void CreatewriterEffect::OnUpdate() {
  if (!isActive) return;
  const float dt = engine::Time::deltaTime();
  timer += dt;
  m_timer += dt;
  if (m_timer < charsPerSecond) return;
  m_timer = 0;
  if (timer > allTime) return Stop();
  currentPos = Shown();
  if (engine::Text* text = myText.Get()) SetTextOf(*text, FirstCharacters(words, static_cast<size_t>(currentPos)));
  if (static_cast<size_t>(currentPos) >= CodePointCount(words)) Stop();
}

void CreatewriterEffect::Stop() {
  isActive = false;
  timer = 0;
  currentPos = 0;
  if (engine::Text* text = myText.Get()) SetTextOf(*text, words);
}

}  // namespace richtext
