/*
 * Looks for the camera once, at start, and then follows its rotation; while there is no camera the
 * object keeps its own.
 */
#include "match/look_at_camera.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace Tessel {

void LookAtCamera::OnStart() {
  if (mCamera) return;
  if (engine::SceneObject* cam = sceneObject()->scene().Find("GuiCamera")) mCamera = cam->transform();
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
