#pragma once
// Screen points against rectangles: what lies under a pointer, and where inside a rectangle.
// `camera` is the canvas's event camera; none means an overlay canvas, whose world x, y are
// screen pixels.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

class Camera;
class RectTransform;
struct Ray;

namespace RectTransformUtility {
Ray ScreenPointToRay(const Camera* camera, glm::vec2 screenPoint);
glm::vec2 WorldToScreenPoint(const Camera* camera, const glm::vec3& world);
// The point of the rectangle's plane under the screen point; false when the ray runs
// parallel to the plane or the plane lies behind the camera.
bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint, const Camera* camera,
                                        glm::vec3& worldPoint);
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint, const Camera* camera,
                                        glm::vec2& localPoint);
bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screenPoint, const Camera* camera);
}  // namespace RectTransformUtility

}  // namespace engine
