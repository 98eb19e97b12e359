#pragma once
// Plays an effect's particle systems and legacy animations together, once (on its first
// frame) or looping: every one on the object and below it, inactive ones included.
#include "engine/core/component.h"

namespace Tessel {

class ParticleAndAnimation : public engine::Component {
 public:
  COVE_TYPE_NAME(ParticleAndAnimation)

  void PlayOnce() { Play(false); }
  void PlayLoop() { Play(true); }

  void OnStart() override { PlayOnce(); }

 private:
  void Play(bool loop);
};

template <class D>
void Describe(D& d, engine::Of<ParticleAndAnimation>) {
  d.template Base<engine::Component>("Component");
}

}  // namespace Tessel
