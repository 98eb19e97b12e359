#pragma once
// Sideways shifts along a curve: each trigger moves the object `distance` units to the right
// (or left) of where it stood, over `duration` seconds; ReverseTranslationUtility always
// moves towards −x. A trigger during a shift is ignored.
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/render/curve.h"

namespace Tessel {

// What both shifts share: the tuning, the state of the running shift, and its frame step.
class CurveTranslation : public engine::Component {
 public:
  engine::AnimationCurve curve;
  float duration = 1;
  float distance = 1;
  glm::vec3 initialPosition{0.0f};
  float currentTime = 0;
  bool isTranslating = false;
  float startingDistance = 0;

  void OnStart() override;

 protected:
  // Starts a shift from where the object stands; false while one runs.
  bool Begin();
  // One frame of the running shift, towards +x (direction 1) or −x (−1).
  void Step(float direction);
};

class TranslationUtility : public CurveTranslation {
 public:
  COVE_TYPE_NAME(TranslationUtility)

  bool isLeft = false;

  void TriggerTranslation(bool _isLeft);
  void OnUpdate() override { Step(isLeft ? -1.0f : 1.0f); }
};

class ReverseTranslationUtility : public CurveTranslation {
 public:
  COVE_TYPE_NAME(ReverseTranslationUtility)

  void ReverseTriggerTranslation() { Begin(); }
  void OnUpdate() override { Step(-1.0f); }
};

// What both translations take from a template: their curve, duration and distance.
template <class D>
D& DescribeCurveTranslation(D& d) {
  return d.template Base<engine::Component>("Component")
      .template Field<&CurveTranslation::curve>("curve")
      .template Field<&CurveTranslation::duration>("duration")
      .template Field<&CurveTranslation::distance>("distance");
}

template <class D>
void Describe(D& d, engine::Of<TranslationUtility>) {
  DescribeCurveTranslation(d);
}

template <class D>
void Describe(D& d, engine::Of<ReverseTranslationUtility>) {
  DescribeCurveTranslation(d);
}

}  // namespace Tessel
