#include "richtext/createwriter_effect.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/ui/text.h"
#include "richtext/text_access.h"

namespace richtext {

// Seconds per character; an empty text has none to pace (it is shown at once).
void CreatewriterEffect::Derive() {
  const int32_t n = Length();
  charsPerSecond = n > 0 ? allTime / static_cast<float>(n) : 0.0f;
}

// Characters due after `timer` seconds. A little slack for the rounding of many summed
// frame times, which must not hold the last character back past allTime.
int32_t CreatewriterEffect::Shown() const {
  if (charsPerSecond <= 0) return 0;
  return static_cast<int32_t>(std::floor(timer / charsPerSecond + 1e-3f));
}

void CreatewriterEffect::OnCreate() {
  TextReveal::OnCreate();
  if (engine::Text* text = myText.Get()) TakeWords(*text);
  m_timer = 0;
  Derive();
  currentPos = Shown();
}

void CreatewriterEffect::StartEffect() {
  if (!Begin()) return;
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
  ShowFirst(currentPos);
  if (currentPos >= Length()) Stop();
}

}  // namespace richtext
