#pragma once
// Match cameras that follow the players sideways: CurveFollow keeps the middle of two targets
// in view at a fixed height and depth (taken from where the camera stands at creation);
// CurveMainFollow eases after one target, each frame by the share of the way the curve gives
// for followSpeed × frame time. Their speed values are set from the scripts through KvUtil.
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/render/curve.h"

namespace Tessel {

class CurveFollow : public engine::Component {
 public:
  COVE_TYPE_NAME(CurveFollow)

  engine::Ref<engine::Transform> targetA;
  engine::Ref<engine::Transform> targetB;
  engine::AnimationCurve curve;
  float followSpeed = 5;
  float moveVal = 0.05f;
  float minSpeed = 5;
  float maxBackSpeed = 40;
  float maxSpeed = 40;
  bool isFollow = false;
  glm::vec3 targetPosition{0.0f};
  glm::vec3 FixOffVector{0.0f, -1.5f, -72.8f};
  float setspeed = 0;
  float offx = 0;

  // followSpeed = |dis| / moveVal (isBack has no effect).
  void SetSpeed(float dis, bool isBack);
  // followSpeed = |dis| / _time.
  void SetFightSpeed(float dis, float _time);
  void Init(bool canFollow) { isFollow = canFollow; }

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void CentreStep();
};

class CurveMainFollow : public engine::Component {
 public:
  COVE_TYPE_NAME(CurveMainFollow)

  engine::Ref<engine::Transform> targetA;
  engine::AnimationCurve curve;
  float followSpeed = 5;
  float moveVal = 5;
  float minSpeed = 5;
  float maxBackSpeed = 40;
  float maxSpeed = 40;
  glm::vec3 targetPosition{0.0f};
  glm::vec3 FixOffVector{0.0f, -1.5f, -72.8f};
  float setspeed = 0;
  float offx = 0;

  void RefSpeed(float val) { followSpeed *= val; }
  void Init() {}

  void OnCreate() override;
  void OnUpdate() override;
};

template <class D>
void Describe(D& d, engine::Of<CurveFollow>) {
  d.template Base<engine::Component>("Component")
      .template Reference<&CurveFollow::targetA>("targetA")
      .template Reference<&CurveFollow::targetB>("targetB")
      .template Field<&CurveFollow::curve>("curve")
      .template Field<&CurveFollow::followSpeed>("followSpeed")
      .template Field<&CurveFollow::moveVal>("moveVal")
      .template Field<&CurveFollow::minSpeed>("minSpeed")
      .template Field<&CurveFollow::maxBackSpeed>("maxBackSpeed")
      .template Field<&CurveFollow::maxSpeed>("maxSpeed")
      .template Field<&CurveFollow::isFollow>("isFollow")
      .template Method<&CurveFollow::SetSpeed>("SetSpeed")
      .template Method<&CurveFollow::SetFightSpeed>("SetFightSpeed")
      .template Method<&CurveFollow::Init>("Init");
}

template <class D>
void Describe(D& d, engine::Of<CurveMainFollow>) {
  d.template Base<engine::Component>("Component")
      .template Reference<&CurveMainFollow::targetA>("targetA")
      .template Field<&CurveMainFollow::curve>("curve")
      .template Field<&CurveMainFollow::followSpeed>("followSpeed")
      .template Field<&CurveMainFollow::moveVal>("moveVal")
      .template Field<&CurveMainFollow::minSpeed>("minSpeed")
      .template Field<&CurveMainFollow::maxBackSpeed>("maxBackSpeed")
      .template Field<&CurveMainFollow::maxSpeed>("maxSpeed")
      .template Method<&CurveMainFollow::RefSpeed>("RefSpeed")
      .template Method<&CurveMainFollow::Init>("Init");
}

}  // namespace Tessel
