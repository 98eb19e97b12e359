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

template <class D>
void Describe(D& d, engine::Of<Summoner>) {
  d.template Base<engine::Component>("Component").template Reference<&Summoner::firePoint>("firePoint");
}

}  // namespace Tessel
