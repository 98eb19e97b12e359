/*
 * Turns mouse drags into camera movement within limits worked out once. OnStart derives the limits
 * from the screen and camera size, so later changes to either do not move them. OnUpdate applies
 * each drag step and then Bound.
 */
#include "match/mouse_move_and_scale.h"

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"

namespace Tessel {

void MouseMoveandScale::OnStart() {
  const glm::vec2 screen = engine::Camera::ScreenSize();
  screenWith = screen.x;
  screenHeight = screen.y;
  aspectRatio = screenHeight > 0 ? screenWith / screenHeight : 1.0f;
  if (engine::Camera* cam = sceneObject()->GetComponent<engine::Camera>())
    orthographicSize = cam->orthographicSize;
  else
    engine::Log::Warningf("MouseMoveandScale on '{}': no camera on the object", GetName());
  // Without a camera the size stays 0, and the limits become the map's own edges.
  cameraHeight = 2 * orthographicSize;
  cameraWidth = cameraHeight * aspectRatio;
  // With size 5 on a 16:9 screen the view is 17.78 by 10, so leftX is -25.6 + 8.89 = -16.71 and
  // topY is 14.4 - 5 = 9.4.
  leftX = mapLeft + cameraWidth / 2;
  rightX = mapRight - cameraWidth / 2;
  topY = mapTop - cameraHeight / 2;
  bottomY = mapBottom + cameraHeight / 2;
  engine::Log::Infof("leftX:{} rightX:{}", leftX, rightX);
  engine::Log::Infof("topY:{} bottomY:{}", topY, bottomY);
}

void MouseMoveandScale::OnUpdate() {
  if (engine::Input::GetMouseButtonDown(0)) {
    const glm::vec3 m = engine::Input::mousePosition();
    // Restarting at the press keeps the camera from jumping by the distance from the last drag.
    p1 = {m.x, m.y};
  }
  if (!engine::Input::GetMouseButton(0)) return;
  const glm::vec3 m = engine::Input::mousePosition();
  p2 = {m.x, m.y};
  glm::vec3 p = transform()->localPosition();
  p.x -= (p2.x - p1.x) * 0.05f;
  p.z -= (p2.y - p1.y) * 0.05f;
  transform()->SetLocalPosition(p);
  Bound();
  p1 = p2;
}

void MouseMoveandScale::Bound() {
  glm::vec3 p = transform()->localPosition();
  if (p.x < leftX) p.x = leftX;
  if (p.x > rightX) p.x = rightX;
  if (p.z > topY) p.z = topY;
  if (p.z < bottomY) p.z = bottomY;
  transform()->SetLocalPosition(p);
}

}  // namespace Tessel
