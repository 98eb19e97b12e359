/*
 * Advances the reveal from the frame update and finishes through Stop once the count reaches the
 * text's length.
 */
#include "richtext/typewriter_effect.h"

#include "engine/core/time.h"

namespace richtext {

void TypewriterEffect::StartEffect() {
  if (Begin() && words.empty()) Stop();  // nothing to reveal
}

void TypewriterEffect::OnUpdate() {
  if (!isActive) return;
  timer += engine::Time::deltaTime();
  if (timer < charsPerSecond) return;
  // Overshoot is dropped: at 0.2 with 0.15-second frames, a character appears every 0.3 seconds.
  timer = 0;
  currentPos += 1;
  ShowFirst(currentPos);
  if (currentPos >= Length()) Stop();
}

}  // namespace richtext
