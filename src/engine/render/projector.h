#pragma once
// World positions to output pixels (origin at the top-left corner) through a camera, or
// directly for screen-space overlays (whose world x, y are screen pixels from the lower-left
// corner). The camera's values are taken once, so projecting many vertices stays cheap.
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/rect.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"

namespace engine {

struct Projector {
  const Camera* camera = nullptr;
  float screenHeight = 0;
  glm::vec3 position{0.0f};
  glm::quat inverseRotation{1, 0, 0, 0};
  float tanHalfFov = 0, aspect = 1;
  Rect pixels;

  Projector(const Camera* cam, float height) : camera(cam), screenHeight(height) {
    if (!cam) return;
    position = cam->transform()->position();
    inverseRotation = glm::inverse(cam->transform()->rotation());
    tanHalfFov = std::tan(glm::radians(cam->usedFieldOfView()) * 0.5f);
    aspect = cam->aspect();
    pixels = cam->pixelRect();
  }

  // False for a point on or behind a perspective camera's plane.
  bool Project(const glm::vec3& world, float& x, float& y) const {
    if (!camera) {
      x = world.x;
      y = screenHeight - world.y;
      return true;
    }
    glm::vec3 local = inverseRotation * (world - position);
    if (!camera->orthographic && local.z <= 1e-4f) return false;
    float halfH = camera->orthographic ? camera->orthographicSize : tanHalfFov * local.z;
    if (std::fabs(halfH) < 1e-6f) return false;
    float halfW = halfH * aspect;
    x = pixels.x + (local.x / halfW + 1.0f) * 0.5f * pixels.width;
    y = screenHeight - (pixels.y + (local.y / halfH + 1.0f) * 0.5f * pixels.height);
    return true;
  }
};

}  // namespace engine
