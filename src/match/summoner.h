#pragma once
// Template data only: where a summoned character's effects fire from.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace Tessel {

class Summoner : public engine::Component {
 public:
  COVE_TYPE_NAME(Summoner)

  engine::Ref<engine::Transform> firePoint;
};

}  // namespace Tessel
