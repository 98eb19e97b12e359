/*
 * Finds the line and trail at creation, writes line points on request and empties the trail on
 * disable.
 */
#include "match/trail_handler.h"

#include <algorithm>

#include "engine/core/scene_object.h"

namespace Tessel {

void TrailHandler::OnCreate() {
  if (!_trail) _trail = sceneObject()->GetComponent<engine::TrailRenderer>();
  if (!_line) _line = sceneObject()->GetComponent<engine::LineRenderer>();
}

void TrailHandler::AddLinePoint(int index, const glm::vec3& point) {
  if (!_line || index < 0) return;
  const int count = _line->positionCount();
  if (index < count) {
    _line->SetPosition(index, point);
    return;
  }
  _line->SetPositionCount(index + 1);
  const int grown = std::min(index + 1, _line->positionCount());  // the line caps its count
  // With 2 points and index 4, points 2, 3 and 4 all take the new position, so none of them is
  // left unset.
  for (int i = count; i < grown; ++i) _line->SetPosition(i, point);
}

void TrailHandler::OnDisable() {
  if (_trail) _trail->Clear();
}

}  // namespace Tessel
