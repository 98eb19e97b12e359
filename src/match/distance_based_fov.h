#pragma once
// Widens the match camera's view when the two players stand apart: the field of view switches
// between minFOV and maxFOV as their distance crosses minDistance, each switch eased along
// `curve` over smoothTime seconds; a crossing during a switch takes effect after it ends.
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/render/curve.h"

namespace Tessel {

class DistanceBasedFOV : public engine::Component {
 public:
  COVE_TYPE_NAME(DistanceBasedFOV)

  engine::Ref<engine::Transform> objectA;
  engine::Ref<engine::Transform> objectB;
  float minDistance = 3.5f;
  float minFOV = 50;
  float maxFOV = 60;
  float smoothTime = 0.5f;
  float moveTime = 0;
  engine::Ref<engine::Camera> camera;
  float currentFOV = 0;
  float targetFOV = 0;
  float velocity = 0;
  bool canMove = false;
  engine::AnimationCurve curve;
  bool isUpdate = false;
  engine::Ref<engine::Animator> anim;

  void InitOfv() { SetFov(50); }
  void Init(float minVal, float maxVal, bool isFixFov, bool canPlayAnim);
  void SetAnimEnable(bool isEnable);
  void SetFollowFlag(bool isFollow) { isUpdate = isFollow; }

  void OnCreate() override;
  void OnUpdate() override;

 private:
  void SetFov(float fov);
};

template <class D>
void Describe(D& d, engine::Of<DistanceBasedFOV>) {
  d.template Base<engine::Component>("Component")
      .template Reference<&DistanceBasedFOV::objectA>("objectA")
      .template Reference<&DistanceBasedFOV::objectB>("objectB")
      .template Field<&DistanceBasedFOV::minDistance>("minDistance")
      .template Field<&DistanceBasedFOV::minFOV>("minFOV")
      .template Field<&DistanceBasedFOV::maxFOV>("maxFOV")
      .template Field<&DistanceBasedFOV::smoothTime>("smoothTime")
      .template Field<&DistanceBasedFOV::curve>("curve")
      .template Field<&DistanceBasedFOV::isUpdate>("isUpdate")
      .template Method<&DistanceBasedFOV::InitOfv>("InitOfv")
      .template Method<&DistanceBasedFOV::Init>("Init")
      .template Method<&DistanceBasedFOV::SetAnimEnable>("SetAnimEnable")
      .template Method<&DistanceBasedFOV::SetFollowFlag>("SetFollowFlag");
}

}  // namespace Tessel
