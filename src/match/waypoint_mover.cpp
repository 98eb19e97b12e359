/*
 * StartMove puts the object on the first point and aims at the second. Each frame then spends its
 * travel distance leg by leg, so what is left after reaching a point goes into the next leg.
 */
#include "match/waypoint_mover.h"

#include <glm/geometric.hpp>

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace Tessel {

void WaypointMover::StartMove() {
  if (points.empty()) return;
  transform()->SetPosition(points[0]);
  next_ = 1;
  moving_ = points.size() > 1 || loop;
}

void WaypointMover::OnUpdate() {
  if (!moving_ || points.empty()) return;
  float travel = speed * engine::Time::deltaTime();
  glm::vec3 at = transform()->position();
  // A frame may pass several points; a path of one point (or a speed of 0) goes nowhere.
  for (size_t guard = 0; travel > 0 && guard <= points.size(); ++guard) {
    if (next_ >= points.size()) {
      if (!loop) {
        moving_ = false;
        break;
      }
      next_ = 0;
    }
    const glm::vec3 to = points[next_];
    const float d = glm::distance(at, to);
    if (d > travel) {
      at += (to - at) * (travel / d);
      travel = 0;
    } else {
      at = to;
      travel -= d;
      // The last point ends a single run; with loop set, the check at the top sends the next leg
      // to point 0.
      if (++next_ >= points.size() && !loop) {
        moving_ = false;
        break;
      }
    }
  }
  transform()->SetPosition(at);
}

}  // namespace Tessel
