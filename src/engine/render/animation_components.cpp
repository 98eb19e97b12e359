/*
 * Registers the two animation components under their template names, together with the public
 * members a template can fill. Playback state such as the current time is not among the fields, so
 * a template sets up what to play, not a position within it.
 */
#include "engine/render/animation_components.h"

#include "engine/core/component_registry.h"
#include "engine/render/animation.h"
#include "engine/render/animator.h"

namespace engine {

void RegisterAnimationComponents(ComponentRegistry& registry) {
  registry.Register<Animator>("Animator")
      .Field<&Animator::clips>("clips")
      .Field<&Animator::layers>("layers")
      .Field<&Animator::speed>("speed")
      .Field<&Animator::updateMode>("updateMode");
  registry.Register<Animation>("Animation")
      .Field<&Animation::clips>("clips")
      .Field<&Animation::clip>("clip")
      .Field<&Animation::wrapMode>("wrapMode")
      .Field<&Animation::speed>("speed")
      .Field<&Animation::playAutomatically>("playAutomatically");
}

}  // namespace engine
