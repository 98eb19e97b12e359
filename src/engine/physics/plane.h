#pragma once
// An infinite plane: a unit normal and the signed distance of the origin along it.
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/render/camera.h"

namespace engine {

struct Plane {
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;

  Plane() = default;
  // The plane through `point` facing `inNormal` (normalised here).
  Plane(const glm::vec3& inNormal, const glm::vec3& point)
      : normal(glm::normalize(inNormal)), distance(-glm::dot(normal, point)) {}

  float GetDistanceToPoint(const glm::vec3& p) const { return glm::dot(normal, p) + distance; }
  bool GetSide(const glm::vec3& p) const { return GetDistanceToPoint(p) > 0.0f; }

  // Where the ray meets the plane: true with the distance along the ray in `enter` when it
  // meets it ahead of the origin. A ray parallel to the plane gives false and 0; a plane
  // behind the ray gives false with the (negative) distance.
  bool Raycast(const Ray& ray, float& enter) const {
    float denom = glm::dot(ray.direction, normal);
    if (denom > -1e-6f && denom < 1e-6f) {
      enter = 0.0f;
      return false;
    }
    enter = -(glm::dot(ray.origin, normal) + distance) / denom;
    return enter > 0.0f;
  }
};

}  // namespace engine
