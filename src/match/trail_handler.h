#pragma once
// Line and trail helpers for effects: grows the line to take a point at any index, and
// clears the trail when the effect is turned off (so it does not streak when reused).
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/line.h"
#include "engine/render/trail.h"

namespace Tessel {

class TrailHandler : public engine::Component {
 public:
  COVE_TYPE_NAME(TrailHandler)

  // Those on the same object unless the template names others.
  engine::Ref<engine::TrailRenderer> _trail;
  engine::Ref<engine::LineRenderer> _line;

  // Sets point `index`; past the end, the line grows to index + 1 and every new point is `point`.
  void AddLinePoint(int index, const glm::vec3& point);

  void OnCreate() override;
  void OnDisable() override;
};

template <class D>
void Describe(D& d, engine::Of<TrailHandler>) {
  d.template Base<engine::Component>("Component")
      .template Reference<&TrailHandler::_trail>("_trail")
      .template Reference<&TrailHandler::_line>("_line")
      .template Method<&TrailHandler::AddLinePoint>("AddLinePoint");
}

}  // namespace Tessel
