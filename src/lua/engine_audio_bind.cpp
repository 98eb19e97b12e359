// The engine's audio folder for the scripts: clips, sources, the listener and the mixer with
// its groups. The components come from their descriptions; what is here checks or converts.
#include <optional>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "lua/binder.h"

namespace lua::bind {

namespace {

using namespace engine;

// A clip's load state, by name.
std::string ClipLoadState(AudioClip& c) {
  switch (c.loadState()) {
    case AudioDataLoadState::Unloaded:
      return "Unloaded";
    case AudioDataLoadState::Loading:
      return "Loading";
    case AudioDataLoadState::Loaded:
      return "Loaded";
    case AudioDataLoadState::Failed:
      break;
  }
  return "Failed";
}

// The value, or nil when the mixer does not expose the name.
std::optional<float> MixerGet(AudioMixer& m, std::string name) {
  float v = 0;
  if (m.GetFloat(name, v)) return v;
  return std::nullopt;
}

// The C++ default argument (no mixer group), which scripts leave out.
void PlayAtPoint(std::shared_ptr<AudioClip> clip, glm::vec3 position, float volume) {
  PlayClipAtPoint(clip, position, volume);
}

}  // namespace

void EngineAudio(State& s) {
  Class<AudioClip>(s, "AudioClip")
      .Base<Asset>("Asset")
      .Property<&AudioClip::length>("length")
      .Property<&AudioClip::samples>("samples")
      .Property<&AudioClip::channels>("channels")
      .Property<&AudioClip::frequency>("frequency")
      .Property<&ClipLoadState>("loadState");
  Class<AudioMixerGroup>(s, "AudioMixerGroup").Base<Asset>("Asset").Property<&AudioMixerGroup::path>("path");
  Class<AudioMixer>(s, "AudioMixer")
      .Base<Asset>("Asset")
      .Method<&MixerGet>("GetFloat")
      .Method<&AudioMixer::SetFloat>("SetFloat")
      .Method<&AudioMixer::ClearFloat>("ClearFloat")
      .Method<&AudioMixer::FindMatchingGroups>("FindMatchingGroups");
  Bind<AudioSource>(s, "AudioSource").Static<&PlayAtPoint>("PlayClipAtPoint");
  Bind<AudioListener>(s, "AudioListener");
}

}  // namespace lua::bind
