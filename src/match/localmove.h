#pragma once
// A parallax layer: repeats its target's displacement since the first frame, scaled per axis
// by xspeed and yspeed, in local coordinates.
#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace Tessel {

class Localmove : public engine::Component {
 public:
  COVE_TYPE_NAME(Localmove)

  float xspeed = 1;
  float yspeed = 1;
  engine::Ref<engine::Transform> Targettransform;
  float initialPosition_A = 0, initialPosition_B = 0, initialPosition_C = 0, initialPosition_D = 0;

  void OnStart() override;
  void OnUpdate() override;
};

template <class D>
void Describe(D& d, engine::Of<Localmove>) {
  d.template Base<engine::Component>("Component")
      .template Field<&Localmove::xspeed>("xspeed")
      .template Field<&Localmove::yspeed>("yspeed")
      .template Reference<&Localmove::Targettransform>("Targettransform");
}

}  // namespace Tessel
