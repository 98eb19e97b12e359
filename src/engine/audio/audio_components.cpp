/*
 * Binds the component names used in object templates to the C++ types, and each AudioSource
 * property name to its getter and setter pair. The strings must match the templates, so renaming
 * one here means changing them too.
 */
#include "engine/audio/audio_components.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component_registry.h"

namespace engine {

void RegisterAudioComponents(ComponentRegistry& r) {
  r.Register<AudioSource>("AudioSource")
      .Property<&AudioSource::clip, &AudioSource::SetClip>("clip")
      .Property<&AudioSource::loop, &AudioSource::SetLoop>("loop")
      .Property<&AudioSource::volume, &AudioSource::SetVolume>("volume")
      .Property<&AudioSource::pitch, &AudioSource::SetPitch>("pitch")
      .Property<&AudioSource::mute, &AudioSource::SetMute>("mute")
      .Property<&AudioSource::playOnAwake, &AudioSource::SetPlayOnAwake>("playOnAwake");
  // Registered without properties, so a template can only name it.
  r.Register<AudioListener>("AudioListener");
}

}  // namespace engine
