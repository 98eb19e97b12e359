#pragma once
// A path of points joined by straight segments, walked at constant speed: a fraction of the
// way is the same fraction of the path's length. The points are taken as given (full 3D, no
// axis locked).
#include <vector>

#include <glm/vec3.hpp>

namespace engine {

class TweenPath {
 public:
  TweenPath() = default;
  explicit TweenPath(std::vector<glm::vec3> points);

  // The point `fraction` (clamped to 0..1) of the way along; the origin for an empty path.
  glm::vec3 At(float fraction) const;
  float length() const { return cumulative_.empty() ? 0.0f : cumulative_.back(); }
  const std::vector<glm::vec3>& points() const { return points_; }

 private:
  std::vector<glm::vec3> points_;
  std::vector<float> cumulative_;  // length up to each point
};

}  // namespace engine
