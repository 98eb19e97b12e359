#pragma once
// Sideways shifts along a curve: each trigger moves the object `distance` units to the right
// (or left) of where it stood, over `duration` seconds; ReverseTranslationUtility always
// moves towards −x. A trigger during a shift is ignored.
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/render/curve.h"

class TranslationUtility : public engine::Component {
 public:
  COVE_TYPE_NAME(TranslationUtility)

  engine::AnimationCurve curve;
  float duration = 1;
  float distance = 1;
  glm::vec3 initialPosition{0.0f};
  float currentTime = 0;
  bool isLeft = false;
  bool isTranslating = false;
  float startingDistance = 0;

  void TriggerTranslation(bool _isLeft);

  void OnStart() override;
  void OnUpdate() override;
};

class ReverseTranslationUtility : public engine::Component {
 public:
  COVE_TYPE_NAME(ReverseTranslationUtility)

  engine::AnimationCurve curve;
  float duration = 1;
  float distance = 1;
  glm::vec3 initialPosition{0.0f};
  float currentTime = 0;
  bool isTranslating = false;
  float startingDistance = 0;

  void ReverseTriggerTranslation();

  void OnStart() override;
  void OnUpdate() override;
};
