/*
 * Converts between screen points and rectangles, with or without a camera. A screen point becomes
 * a ray, the ray is cut with the rectangle's plane, and the hit is taken into local space and
 * tested against the rectangle. Without a camera, screen and world x and y are the same.
 */
#include "engine/ui/rect_transform_utility.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"

namespace engine::RectTransformUtility {

Ray ScreenPointToRay(const Camera* camera, glm::vec2 p) {
  if (camera) return camera->ScreenPointToRay({p.x, p.y, 0.0f});
  Ray ray;
  ray.origin = {p.x, p.y, -100.0f};
  ray.direction = {0.0f, 0.0f, 1.0f};
  return ray;
}

glm::vec2 WorldToScreenPoint(const Camera* camera, const glm::vec3& world) {
  if (!camera) return {world.x, world.y};
  glm::vec3 s = camera->WorldToScreenPoint(world);
  return {s.x, s.y};
}

bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint, const Camera* camera,
                                        glm::vec3& worldPoint) {
  Ray ray = ScreenPointToRay(camera, screenPoint);
  // The rectangle's plane from its (cached) world matrix: walking the rotations up the tree
  // for every graphic under the pointer would cost more than the hit test itself.
  const glm::mat4& m = rect.localToWorld();
  glm::vec3 normal = glm::cross(glm::vec3(m[0]), glm::vec3(m[1]));  // a flat z scale keeps the plane
  glm::vec3 origin(m[3]);
  float denom = glm::dot(ray.direction, normal);
  // The normal is not unit length, so the limit scales with it; a ray almost parallel to the plane
  // counts as a miss.
  if (std::fabs(denom) < 1e-6f * glm::length(normal)) return false;
  // A camera-less ray starts at z -100, so a flat rectangle at z 0 gives t = 100.
  float t = glm::dot(origin - ray.origin, normal) / denom;
  // Planes behind the ray's start are refused only with a camera; without one, depth does not
  // matter.
  if (camera && t < 0) return false;
  worldPoint = ray.GetPoint(t);
  return true;
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint, const Camera* camera,
                                        glm::vec2& localPoint) {
  glm::vec3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
  glm::vec3 local = rect.InverseTransformPoint(world);
  localPoint = {local.x, local.y};
  return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screenPoint, const Camera* camera) {
  glm::vec2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
  Rect r = rect.rect();
  // Edges count as inside.
  return local.x >= r.x && local.x <= r.xMax() && local.y >= r.y && local.y <= r.yMax();
}

}  // namespace engine::RectTransformUtility
