/*
 * Gathers the particle systems once at creation, then writes the requested speed to each, passing
 * over empty references.
 */
#include "match/particle_system_speed.h"

#include "engine/core/scene_object.h"

namespace Tessel {

void ParticleSystemSpeed::OnCreate() {
  for (auto* p : sceneObject()->GetComponentsInChildren<engine::ParticleSystem>(true)) m_List.emplace_back(p);
}

void ParticleSystemSpeed::SetSpeed(float _speed) {
  for (auto& p : m_List)
    if (p) p->simulationSpeed = _speed;
}

}  // namespace Tessel
