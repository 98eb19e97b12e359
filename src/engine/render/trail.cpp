/*
 * Keeps a queue of timed points, oldest first, and draws them as a ribbon. The late update drops
 * expired points and appends the object's position; rendering walks the queue backwards into a
 * scratch strip, so the head comes first.
 */
#include "engine/render/trail.h"

#include <glm/geometric.hpp>

#include "engine/content/material.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine {

glm::vec3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return glm::vec3(0.0f);
  return points_[static_cast<size_t>(index)].position;
}

void TrailRenderer::OnEnable() {
  Renderer::OnEnable();
  // A trail turned back on does not draw a streak from where it was turned off.
  points_.clear();
}

void TrailRenderer::OnLateUpdate() {
  const double now = Time::time();
  // Points are appended in time order, so the expired ones form a prefix that one erase removes.
  size_t dead = 0;
  while (dead < points_.size() && now - points_[dead].born >= time) ++dead;
  if (dead) points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(dead));
  if (!emitting) return;
  const glm::vec3 here = transform()->position();
  if (!points_.empty() && glm::distance(points_.back().position, here) < minVertexDistance) return;
  if (points_.size() >= static_cast<size_t>(kMaxPoints)) points_.erase(points_.begin());
  points_.push_back({here, now});
}

void TrailRenderer::Render(RenderContext& context) {
  if (points_.empty()) return;
  const double now = Time::time();
  const glm::vec3 here = transform()->position();
  // From the object (the head) back to the oldest point.
  strip_.clear();
  // An object still on its newest point adds no head, which would make a zero-length segment.
  const bool headMoved = glm::distance(points_.back().position, here) > 1e-5f;
  if (headMoved) strip_.push_back({here, startWidth, startColor, 0.0f});
  for (size_t i = points_.size(); i-- > 0;) {
    // With `time` 5, a point 2 seconds old gets 0.4, so a width running from 1 to 0 is 0.6 there.
    const float f = time > 0 ? static_cast<float>((now - points_[i].born) / time) : 1.0f;
    const float k = f < 0 ? 0.0f : (f > 1 ? 1.0f : f);
    strip_.push_back(
        {points_[i].position, startWidth + (endWidth - startWidth) * k, startColor + (endColor - startColor) * k, k});
  }
  context.DrawStrip(MaterialLook::Of(sharedMaterial().get()), strip_);
}

}  // namespace engine
