#pragma once
// Keeps a particle effect running on real time while the game is paused (time scale 0), as
// for effects on pause menus; with the game clock running the system plays on its own.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/particles.h"

namespace Tessel {

class RealTimeParticle : public engine::Component {
 public:
  COVE_TYPE_NAME(RealTimeParticle)

  engine::Ref<engine::ParticleSystem> _particle;
  float _deltaTime = 0;
  float _timeAtLastFrame = 0;

  void OnCreate() override;
  void OnUpdate() override;
};

template <class D>
void Describe(D& d, engine::Of<RealTimeParticle>) {
  d.template Base<engine::Component>("Component");
}

}  // namespace Tessel
