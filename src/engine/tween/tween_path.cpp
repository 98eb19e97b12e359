/*
 * Sums the path's length point by point when built, so that a later lookup is a binary search for
 * the segment and a blend between its two ends. The points and their running lengths share one
 * index.
 */
#include "engine/tween/tween_path.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace engine {

TweenPath::TweenPath(std::vector<glm::vec3> points) : points_(std::move(points)) {
  cumulative_.reserve(points_.size());
  float total = 0;
  for (size_t i = 0; i < points_.size(); ++i) {
    if (i > 0) {
      float d = glm::distance(points_[i - 1], points_[i]);
      total += std::isfinite(d) ? d : 0.0f;
    }
    cumulative_.push_back(total);
  }
}

glm::vec3 TweenPath::At(float fraction) const {
  if (points_.empty()) return glm::vec3(0.0f);
  const float total = length();
  // A single point or coinciding points leave no length to divide by.
  if (!(total > 0)) return fraction >= 1.0f ? points_.back() : points_.front();
  const float f = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
  const float at = f * total;
  // First point whose running length reaches `at`: the segment ends there.
  auto it = std::lower_bound(cumulative_.begin() + 1, cumulative_.end(), at);
  if (it == cumulative_.end()) return points_.back();
  const size_t end = static_cast<size_t>(it - cumulative_.begin());
  const float segment = cumulative_[end] - cumulative_[end - 1];
  // Running lengths 0, 3, 4 at fraction 0.875: at = 3.5, end = 2, t = 0.5.
  const float t = segment > 0 ? (at - cumulative_[end - 1]) / segment : 1.0f;
  return glm::mix(points_[end - 1], points_[end], t);
}

}  // namespace engine
