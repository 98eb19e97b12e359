#include "match/translation_utility.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The common step: the curve's share of the way after this frame, and whether it is done.
float Step(float& currentTime, float duration, bool& isTranslating, const engine::AnimationCurve& curve) {
  currentTime += engine::Time::deltaTime();
  const float a = curve.Evaluate(Clamp01(currentTime / duration));
  if (currentTime >= duration) isTranslating = false;
  return a;
}

}  // namespace

void TranslationUtility::TriggerTranslation(bool _isLeft) {
  if (isTranslating) return;
  currentTime = 0;
  isLeft = _isLeft;
  startingDistance += distance;
  isTranslating = true;
  initialPosition = transform()->position() - glm::vec3(startingDistance, 0, 0);
}

void TranslationUtility::OnStart() { initialPosition = transform()->position(); }

void TranslationUtility::OnUpdate() {
  if (!isTranslating) return;
  const float a = Step(currentTime, duration, isTranslating, curve);
  const float shift = isLeft ? -a * distance : a * distance;
  transform()->SetPosition({initialPosition.x + startingDistance + shift, initialPosition.y, initialPosition.z});
}

void ReverseTranslationUtility::ReverseTriggerTranslation() {
  if (isTranslating) return;
  currentTime = 0;
  startingDistance += distance;
  isTranslating = true;
  initialPosition = transform()->position() - glm::vec3(startingDistance, 0, 0);
}

void ReverseTranslationUtility::OnStart() { initialPosition = transform()->position(); }

void ReverseTranslationUtility::OnUpdate() {
  if (!isTranslating) return;
  const float a = Step(currentTime, duration, isTranslating, curve);
  transform()->SetPosition({initialPosition.x + startingDistance - a * distance, initialPosition.y, initialPosition.z});
}
