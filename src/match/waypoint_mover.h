#pragma once
// Moves its object along a path of points (world positions) at a constant speed, once or
// round and round; the stand-in for the path-movement facility effects use.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace Tessel {

class WaypointMover : public engine::Component {
 public:
  COVE_TYPE_NAME(WaypointMover)

  std::vector<glm::vec3> points;
  float speed = 1.0f;  // units a second
  bool loop = false;

  // From the first point, along the path.
  void StartMove();
  void Stop() { moving_ = false; }
  bool moving() const { return moving_; }

  void OnUpdate() override;

 private:
  bool moving_ = false;
  size_t next_ = 0;
};

template <class D>
void Describe(D& d, engine::Of<WaypointMover>) {
  d.template Base<engine::Component>("Component")
      .template Field<&WaypointMover::points>("points")
      .template Field<&WaypointMover::speed>("speed")
      .template Field<&WaypointMover::loop>("loop");
}

}  // namespace Tessel
