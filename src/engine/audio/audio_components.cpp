/*
 * Adds the source and listener types to the registry it is given, keeping no state of its own.
 */
#include "engine/audio/audio_components.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component_registry.h"

namespace engine {

void RegisterAudioComponents(ComponentRegistry& r) {
  r.Register<AudioSource>();
  r.Register<AudioListener>();
}

}  // namespace engine
