/*
 * Keeps a bounded list of points and turns it into a strip of blended widths and colours. The
 * setters hold the count between 0 and kMaxPositions; Render fills strip_, a member so that its
 * storage is reused between frames, and passes it with the material's look to DrawStrip.
 */
#include "engine/render/line.h"

#include <algorithm>

#include "engine/content/material.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {

void LineRenderer::SetPositionCount(int n) {
  if (n > kMaxPositions) {
    Log::Errorf("LineRenderer '{}': {} points asked for, at most {}", GetName(), n, kMaxPositions);
    n = kMaxPositions;
  }
  // A negative count empties the line; growing keeps the points already there.
  positions_.resize(static_cast<size_t>(std::max(0, n)), glm::vec3(0.0f));
}

void LineRenderer::SetPositions(std::vector<glm::vec3> p) {
  if (p.size() > static_cast<size_t>(kMaxPositions)) p.resize(kMaxPositions);
  positions_ = std::move(p);
}

void LineRenderer::SetPosition(int index, const glm::vec3& p) {
  if (index < 0 || index >= positionCount()) {
    Log::Errorf("LineRenderer '{}': SetPosition index {} out of bounds ({} points)", GetName(), index, positionCount());
    return;
  }
  positions_[static_cast<size_t>(index)] = p;
}

glm::vec3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return glm::vec3(0.0f);
  return positions_[static_cast<size_t>(index)];
}

void LineRenderer::Render(RenderContext& context) {
  const size_t n = positions_.size();
  if (n < 2) return;
  strip_.resize(n);
  const glm::mat4& toWorld = transform()->localToWorld();
  for (size_t i = 0; i < n; ++i) {
    // Blends by index, not by distance: five points get 0, 0.25, 0.5, 0.75 and 1 however they are
    // spaced. The early return above keeps the divisor from being zero.
    const float f = static_cast<float>(i) / static_cast<float>(n - 1);
    StripPoint& s = strip_[i];
    s.position = useWorldSpace ? positions_[i] : glm::vec3(toWorld * glm::vec4(positions_[i], 1.0f));
    s.width = startWidth + (endWidth - startWidth) * f;
    s.color = startColor + (endColor - startColor) * f;
    s.u = f;
  }
  context.DrawStrip(MaterialLook::Of(sharedMaterial().get()), strip_);
}

}  // namespace engine
