#pragma once
// KvUtil's conversions between world positions, screen points and positions inside UI
// rectangles: a screen point through one camera, then the local point inside a canvas
// rectangle through a second. Objects that are missing (nil, destroyed, no camera or canvas
// with the tag) give the zero vector. Callable from the scripts. Main thread only.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {
class RectTransform;
class Transform;
}  // namespace engine

namespace KvUtil {

// Screen point of the position for the camera of the object tagged "GuiCamera" (looked up
// on every call), z = 0.
glm::vec3 WorldToScreenPoint(const glm::vec3& world);
// A match-scene object inside the canvas tagged "Respawn", through FightCam.
glm::vec2 WorldToUIPoint(engine::Transform* t);
// The same for MainFightCam and the canvas tagged "BattleCanvas".
glm::vec2 Main_WorldToUIPoint(engine::Transform* t);
// The object's child "root", seen by MainFightCam, inside the main UI canvas.
glm::vec2 Drop_WorldToUIPoint(engine::Transform* t);
// `from` in the local space of `at` (or of the main UI canvas), through the UI camera.
glm::vec2 CalPositionAt(engine::RectTransform* from, engine::RectTransform* at);
// Moves `changed` over `target` as `target` is seen through the camera on `cameraTransform`.
void GMD_SetBtnPoint(engine::RectTransform* target, engine::RectTransform* changed, engine::Transform* cameraTransform);
// The local point in the rectangle under the screen point, through canvasCamera.
glm::vec2 ScreenPointToLocalPointInRectangle(engine::RectTransform* rect, const glm::vec2& screenPoint);

}  // namespace KvUtil
