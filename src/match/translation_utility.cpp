/*
 * A trigger calls Begin to record the start, and Step then places the object each frame until the
 * duration has passed.
 */
#include "match/translation_utility.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace Tessel {

void CurveTranslation::OnStart() { initialPosition = transform()->position(); }

bool CurveTranslation::Begin() {
  if (isTranslating) return false;
  currentTime = 0;
  startingDistance += distance;
  isTranslating = true;
  // Step adds startingDistance back, so the two cancel: from x = 3 with distance 2, the first
  // shift stores 1 and moves from 1 + 2 = 3.
  initialPosition = transform()->position() - glm::vec3(startingDistance, 0, 0);
  return true;
}

void CurveTranslation::Step(float direction) {
  if (!isTranslating) return;
  currentTime += engine::Time::deltaTime();
  const float a = curve.Evaluate(std::clamp(currentTime / duration, 0.0f, 1.0f));
  if (currentTime >= duration) isTranslating = false;
  transform()->SetPosition(
      {initialPosition.x + startingDistance + direction * a * distance, initialPosition.y, initialPosition.z});
}

void TranslationUtility::TriggerTranslation(bool _isLeft) {
  // Returns before isLeft is touched, since Step reads it every frame and a running shift would
  // switch sides.
  if (isTranslating) return;
  isLeft = _isLeft;
  Begin();
}

}  // namespace Tessel
