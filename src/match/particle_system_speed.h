#pragma once
// Sets the simulation speed of every particle system of an effect at once (slow motion,
// fast forward). The systems are those on the object and below it at creation.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/particles.h"

namespace Tessel {

class ParticleSystemSpeed : public engine::Component {
 public:
  COVE_TYPE_NAME(ParticleSystemSpeed)

  std::vector<engine::Ref<engine::ParticleSystem>> m_List;

  void SetSpeed(float _speed);

  void OnCreate() override;
};

template <class D>
void Describe(D& d, engine::Of<ParticleSystemSpeed>) {
  d.template Base<engine::Component>("Component").template Method<&ParticleSystemSpeed::SetSpeed>("SetSpeed");
}

}  // namespace Tessel
