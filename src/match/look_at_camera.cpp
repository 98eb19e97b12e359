#include "match/look_at_camera.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace Tessel {

void LookAtCamera::OnStart() {
  if (mCamera) return;
  // The object named "GuiCamera", else the UI camera itself: the UI manager names its
  // camera "GUICamera" and finds it by the tag "GuiCamera".
  engine::Scene& scene = sceneObject()->scene();
  engine::SceneObject* cam = scene.Find("GuiCamera");
  if (!cam) cam = scene.FindWithTag("GuiCamera");
  if (cam) mCamera = cam->transform();
}

void LookAtCamera::OnUpdate() {
  engine::Transform* cam = mCamera.Get();
  if (!cam) return;
  const glm::quat r = cam->rotation();
  // Uses the camera's axes rather than its position, so objects at the edge of the view stay
  // parallel to those in the middle.
  transform()->LookAt(transform()->position() + r * glm::vec3(0, 0, -1), r * glm::vec3(0, 1, 0));
}

}  // namespace Tessel
