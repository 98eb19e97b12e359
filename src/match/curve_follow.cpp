/*
 * Moves its objects sideways after the world x of their targets, with y and z held at the values
 * OnCreate records. CurveFollow goes straight to the midpoint of two targets on each update while
 * isFollow is set. CurveMainFollow covers only part of the remaining way to its one target.
 */
#include "match/curve_follow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"

namespace Tessel {

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

void CurveFollow::SetSpeed(float dis, bool /*isBack*/) { followSpeed = std::fabs(dis) / moveVal; }

void CurveFollow::SetFightSpeed(float dis, float _time) { followSpeed = std::fabs(dis) / _time; }

void CurveFollow::OnCreate() {
  const glm::vec3 local = transform()->localPosition();
  FixOffVector = {0.0f, local.y, local.z};
}

void CurveFollow::CentreStep() {
  engine::Transform* a = targetA.Get();
  engine::Transform* b = targetB.Get();
  if (!a || !b) return;  // the players are not placed yet
  // Targets at x = -4 and x = 10 give 3.
  offx = (a->position().x + b->position().x) * 0.5f;
  targetPosition = {offx, FixOffVector.y, FixOffVector.z};
}

void CurveFollow::OnStart() { CentreStep(); }

void CurveFollow::OnUpdate() {
  if (!isFollow) return;
  CentreStep();
  transform()->SetPosition(targetPosition);
}

void CurveMainFollow::OnCreate() {
  const glm::vec3 local = transform()->localPosition();
  FixOffVector = {0.0f, local.y, local.z};
}

void CurveMainFollow::OnUpdate() {
  engine::Transform* a = targetA.Get();
  if (!a) return;
  targetPosition = {a->position().x, FixOffVector.y, FixOffVector.z};
  // With followSpeed 5 and a 0.02 s frame the curve is read at 0.1. Clamping its result keeps the
  // step from passing the target.
  const float s = Clamp01(curve.Evaluate(Clamp01(followSpeed * engine::Time::deltaTime())));
  const glm::vec3 p = transform()->position();
  transform()->SetPosition(p + (targetPosition - p) * s);
}

}  // namespace Tessel
