#include "match/real_time_particle.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace Tessel {

void RealTimeParticle::OnCreate() {
  _particle = sceneObject()->GetComponent<engine::ParticleSystem>();
  // Counted from now: the first paused frame must not replay the whole time since start-up.
  _timeAtLastFrame = static_cast<float>(engine::Time::realtimeSinceStartup());
}

void RealTimeParticle::OnUpdate() {
  if (!_particle) return;
  const float now = static_cast<float>(engine::Time::realtimeSinceStartup());
  _deltaTime = now - _timeAtLastFrame;
  _timeAtLastFrame = now;
  if (std::fabs(engine::Time::timeScale()) < 1e-6f) {
    _particle->Simulate(_deltaTime, false, false);
    _particle->Play(false);
  }
}

}  // namespace Tessel
