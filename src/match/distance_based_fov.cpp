/*
 * Switches a camera between two fields of view as the distance between two objects crosses
 * minDistance. At rest, OnUpdate compares the distance; a crossing picks targetFOV and sets
 * canMove, and the following time is spent blending along the curve. The distance is not looked at
 * again until the blend ends.
 */
#include "match/distance_based_fov.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace Tessel {

void DistanceBasedFOV::SetFov(float fov) {
  if (engine::Camera* c = camera.Get()) c->SetFieldOfView(fov);
}

void DistanceBasedFOV::Init(float minVal, float maxVal, bool isFixFov, bool canPlayAnim) {
  isUpdate = !isFixFov;
  SetAnimEnable(canPlayAnim);
  minFOV = currentFOV = minVal;
  maxFOV = maxVal;
  SetFov(minVal);
  engine::Log::Infof("Init:currentFOV>{}", currentFOV);
}

void DistanceBasedFOV::SetAnimEnable(bool isEnable) {
  if (engine::Animator* a = anim.Get()) a->SetEnabled(isEnable);
}

void DistanceBasedFOV::OnCreate() {
  camera = sceneObject()->GetComponent<engine::Camera>();
  anim = sceneObject()->GetComponent<engine::Animator>();
  canMove = false;
  currentFOV = minFOV;
  SetFov(minFOV);
}

void DistanceBasedFOV::OnUpdate() {
  if (!isUpdate) return;
  engine::Transform* a = objectA.Get();
  engine::Transform* b = objectB.Get();
  if (a && b && !canMove) {
    const float d = glm::distance(a->localPosition(), b->localPosition());
    // Exact comparison works because currentFOV is copied from one of the two ends and keeps the
    // starting end during a blend.
    if ((currentFOV == minFOV && d >= minDistance) || (currentFOV == maxFOV && d < minDistance)) {
      targetFOV = currentFOV == minFOV ? maxFOV : minFOV;
      canMove = true;
    }
  }
  if (!canMove) return;
  moveTime += engine::Time::deltaTime();
  if (moveTime <= smoothTime) {
    velocity = curve.Evaluate(moveTime / smoothTime);
    // From 30 to 50, a curve value of 0.5 sets 40 on the camera.
    SetFov(currentFOV + std::clamp(velocity, 0.0f, 1.0f) * (targetFOV - currentFOV));
  } else {
    // Lands exactly on the target whatever the curve's last value, so the comparison above matches
    // again.
    currentFOV = targetFOV;
    SetFov(targetFOV);
    moveTime = 0;
    canMove = false;
  }
}

}  // namespace Tessel
