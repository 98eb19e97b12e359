/*
 * Converts points between world, viewport and screen space, and keeps the list of enabled cameras
 * that main() searches. Screen and viewport points are related through pixelRect; viewport and
 * world points through the half height and half width of the view at a depth. WorldToViewportPoint
 * and ViewportToWorldPoint work these out the same way, so a change to one needs the same change
 * in the other. The list holds plain pointers, so a camera must leave it through OnDisable before
 * it is destroyed.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include "engine/content/texture2d.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"

namespace engine {

namespace {
std::vector<Camera*> g_cameras;
constexpr float kTiny = 1e-6f;
}  // namespace

glm::vec2 Camera::ScreenSize() {
  if (Engine* e = Engine::Current())
    return {static_cast<float>(e->platform().screenWidth), static_cast<float>(e->platform().screenHeight)};
  return {1280.0f, 720.0f};
}

Camera* Camera::main() {
  for (Camera* c : g_cameras)
    if (c->sceneObject() && c->sceneObject()->CompareTag("MainCamera")) return c;
  return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() { return g_cameras; }

void Camera::OnEnable() {
  // Appended on each enable, so a camera switched off and on again moves to the end, which can
  // change the one main() finds first.
  g_cameras.push_back(this);
  RenderSystem::Install();
}
void Camera::OnDisable() { std::erase(g_cameras, this); }

void Camera::SetFieldOfView(float degrees) {
  // Tested before the clamp, whose comparisons are false for NaN and would let it through.
  if (std::isnan(degrees)) {
    Log::Warningf("Camera '{}': field of view NaN refused, keeping {}", GetName(), fieldOfView);
    return;
  }
  const float clamped = std::clamp(degrees, kMinFieldOfView, kMaxFieldOfView);
  if (clamped != degrees)
    Log::Warningf("Camera '{}': field of view {} is outside [{}, {}], using {}", GetName(), degrees, kMinFieldOfView,
                  kMaxFieldOfView, clamped);
  fieldOfView = clamped;
}

float Camera::usedFieldOfView() const {
  return std::isnan(fieldOfView) ? 60.0f : std::clamp(fieldOfView, kMinFieldOfView, kMaxFieldOfView);
}

Rect Camera::pixelRect() const {
  glm::vec2 s = targetTexture && !targetTexture->IsDestroyed()
                    ? glm::vec2(static_cast<float>(targetTexture->width()), static_cast<float>(targetTexture->height()))
                    : ScreenSize();
  // A rect of {0.5, 0, 0.5, 1} on a 1280x720 screen gives x 640, y 0, width 640, height 720.
  return {rect.x * s.x, rect.y * s.y, rect.width * s.x, rect.height * s.y};
}

float Camera::aspect() const {
  Rect r = pixelRect();
  return r.height > 0 ? r.width / r.height : 1.0f;
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  const Transform* t = transform();
  glm::vec3 local = glm::inverse(t->rotation()) * (world - t->position());
  // In perspective the half height grows with depth: at 90 degrees and z 2 it is 2, so a point 1
  // up lands at (1/2 + 1) * 0.5 = 0.75. Behind the camera it is negative and the picture is
  // mirrored, so callers must check the returned z.
  float halfH = orthographic ? orthographicSize : std::tan(glm::radians(usedFieldOfView()) * 0.5f) * local.z;
  float halfW = halfH * aspect();
  // A point level with a perspective camera has no projection; the centre is returned instead of
  // dividing by zero.
  if (std::fabs(halfH) < kTiny) return {0.5f, 0.5f, local.z};
  return {(local.x / halfW + 1.0f) * 0.5f, (local.y / halfH + 1.0f) * 0.5f, local.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& v) const {
  const Transform* t = transform();
  float halfH = orthographic ? orthographicSize : std::tan(glm::radians(usedFieldOfView()) * 0.5f) * v.z;
  float halfW = halfH * aspect();
  glm::vec3 local{(v.x * 2.0f - 1.0f) * halfW, (v.y * 2.0f - 1.0f) * halfH, v.z};
  return t->position() + t->rotation() * local;
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& s) const {
  Rect r = pixelRect();
  return {r.width > 0 ? (s.x - r.x) / r.width : 0.0f, r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z};
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& v) const {
  Rect r = pixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const glm::vec3& v) const {
  Ray ray;
  ray.origin = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
  if (orthographic) {
    ray.direction = transform()->forward();
  } else {
    // The ray starts on the near plane, not at the camera. With a near plane of 0 the two coincide
    // and leave no direction, hence the fallback to forward.
    glm::vec3 d = ray.origin - transform()->position();
    float len = glm::length(d);
    ray.direction = len > kTiny ? d / len : transform()->forward();
  }
  return ray;
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const {
  return ViewportPointToRay(ScreenToViewportPoint(screen));
}

}  // namespace engine
