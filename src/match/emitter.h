#pragma once
// Starts its waypoint mover whenever it is enabled (an effect flying its path each time it
// is shown). The mover is the one on the same object unless the template names another.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "match/waypoint_mover.h"

namespace Tessel {

class Emitter : public engine::Component {
 public:
  COVE_TYPE_NAME(Emitter)

  engine::Ref<WaypointMover> SPM;

  void OnEnable() override;
};

template <class D>
void Describe(D& d, engine::Of<Emitter>) {
  d.template Base<engine::Component>("Component").template Reference<&Emitter::SPM>("SPM");
}

}  // namespace Tessel
