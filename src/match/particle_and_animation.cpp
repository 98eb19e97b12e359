/*
 * Sets the loop mode on each particle system and animation before starting it, so one call
 * switches the whole effect between a single run and looping.
 */
#include "match/particle_and_animation.h"

#include "engine/core/scene_object.h"
#include "engine/render/animation.h"
#include "engine/render/particles.h"

namespace Tessel {

void ParticleAndAnimation::Play(bool loop) {
  for (auto* p : sceneObject()->GetComponentsInChildren<engine::ParticleSystem>(true)) {
    p->looping = loop;
    p->Play();
  }
  for (auto* a : sceneObject()->GetComponentsInChildren<engine::Animation>(true)) {
    a->wrapMode = loop ? engine::WrapMode::Loop : engine::WrapMode::Once;
    a->Play();
  }
}

}  // namespace Tessel
