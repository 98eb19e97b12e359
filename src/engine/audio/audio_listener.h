#pragma once
// The ears of the scene: positional one-shots are attenuated by their distance to the
// listener enabled last (the UI camera carries one).
#include "engine/core/component.h"

namespace engine {

class AudioListener : public Component {
 public:
  COVE_TYPE_NAME(AudioListener)
  // The listener enabled last and still enabled, or null.
  static AudioListener* Current();

  // Logarithmic roll-off: full volume within kMinDistance, then min/distance, held at
  // kMaxDistance.
  static constexpr float kMinDistance = 1.0f;
  static constexpr float kMaxDistance = 500.0f;
  static float Attenuation(float distance);

  void OnEnable() override;
  void OnDisable() override;
};

template <class D>
void Describe(D& d, Of<AudioListener>) {
  d.template Base<Component>("Component");
}

}  // namespace engine
