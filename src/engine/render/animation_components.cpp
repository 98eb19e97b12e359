/*
 * Adds the two animation component types Animator and Animation to the component registry passed
 * to it.
 */
#include "engine/render/animation_components.h"

#include "engine/core/component_registry.h"
#include "engine/render/animation.h"
#include "engine/render/animator.h"

namespace engine {

void RegisterAnimationComponents(ComponentRegistry& registry) {
  registry.Register<Animator>();
  registry.Register<Animation>();
}

}  // namespace engine
