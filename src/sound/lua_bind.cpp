// The sound manager and the engine's audio classes, for the scripts. The manager exports its
// operations and the fields MINMIXERVAL, keyEffectVolume and audioMixer; the rest of its
// state stays inside.
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "lua/binder.h"
#include "lua/function_call.h"
#include "lua/shared_asset.h"
#include "sound/sound_manager.h"

namespace lua::bind {

namespace {

using engine::AudioClip;
using engine::AudioMixer;
using engine::AudioMixerGroup;
using engine::AudioSource;
using Tessel::SoundManager;

// The script function is called once with the clip (nil for none), then released.
void LoadAudioClip(SoundManager& m, std::string name, std::string bundle, Function f) {
  // The manager copies its callback into the loader's lambda, and all those copies share this one
  // Function through the pointer. Emptying it in one copy therefore empties it for the others.
  auto held = std::make_shared<Function>(std::move(f));
  m.LoadAudioClip(name, bundle, [held](std::shared_ptr<AudioClip> clip) {
    // Empty once the function has been used, so a repeated callback ends here.
    if (!*held) return;
    // The function moves into a local before the call, so the shared holder is already empty while
    // the script runs, and the local lets go of it on return. For a clip already in the manager's
    // table this happens before LoadAudioClip returns to the script.
    Function fn = std::move(*held);
    held->Reset();
    fn.Call(clip);
  });
}
// This is the name of the preferences entry, not the volume. The manager looks the entry up on
// each read, so a new key takes effect at once; if nothing is stored under it, the effect volume
// reads as 0.
std::string KeyEffectVolume() { return SoundManager::keyEffectVolume; }
void SetKeyEffectVolume(std::string key) { SoundManager::keyEffectVolume = std::move(key); }

std::shared_ptr<AudioClip> SourceClip(AudioSource& s) { return s.clip(); }
// Scripts hand over a raw asset pointer while the source takes a shared one, so SharedAsset makes
// the change; the mixer group and mixer setters do the same.
void SetSourceClip(AudioSource& s, AudioClip* c) { s.SetClip(SharedAsset(c)); }
std::shared_ptr<AudioMixerGroup> SourceGroup(AudioSource& s) { return s.outputAudioMixerGroup(); }
void SetSourceGroup(AudioSource& s, AudioMixerGroup* g) { s.SetOutputAudioMixerGroup(SharedAsset(g)); }
// No mixer group is passed here, unlike the manager's PlayOneShot, which hands over its effect
// group.
void PlayAtPoint(AudioClip* clip, glm::vec3 position, float volume) {
  engine::PlayClipAtPoint(SharedAsset(clip), position, volume);
}
std::shared_ptr<AudioMixer> Mixer(SoundManager& m) { return m.audioMixer; }
// Replaces only the pointer. Routing the channels and setting the starting levels happen in
// LoadAudioMixer.
void SetMixer(SoundManager& m, AudioMixer* mixer) { m.audioMixer = SharedAsset(mixer); }

// nil when the mixer does not expose the name.
std::optional<float> MixerGet(AudioMixer& m, std::string name) {
  // Zero cannot stand for "not found", because 0 dB is an ordinary level: SetEffectVolume(1) gives
  // -20 + 20 * 1 = 0. The optional keeps the two cases apart.
  float v = 0;
  if (m.GetFloat(name, v)) return v;
  return std::nullopt;
}
bool MixerSet(AudioMixer& m, std::string name, float v) { return m.SetFloat(name, v); }
bool MixerClear(AudioMixer& m, std::string name) { return m.ClearFloat(name); }
std::vector<std::shared_ptr<AudioMixerGroup>> MixerGroups(AudioMixer& m, std::string sub) {
  return m.FindMatchingGroups(sub);
}
}  // namespace

// The quoted names are what scripts use, so a C++ member can be renamed freely while a changed
// string breaks its callers. A property given one accessor, such as path, isPlaying or time, can
// only be read.
void Sound(State& s) {
  Class<AudioMixerGroup>(s, "AudioMixerGroup").Base<engine::Asset>("Asset").Property<&AudioMixerGroup::path>("path");
  Class<AudioMixer>(s, "AudioMixer")
      .Base<engine::Asset>("Asset")
      .Method<&MixerGet>("GetFloat")
      .Method<&MixerSet>("SetFloat")
      .Method<&MixerClear>("ClearFloat")
      .Method<&MixerGroups>("FindMatchingGroups");
  Class<AudioSource>(s, "AudioSource")
      .Base<engine::Component>("Component")
      .Property<&SourceClip, &SetSourceClip>("clip")
      .Property<&AudioSource::loop, &AudioSource::SetLoop>("loop")
      .Property<&AudioSource::volume, &AudioSource::SetVolume>("volume")
      .Property<&AudioSource::pitch, &AudioSource::SetPitch>("pitch")
      .Property<&AudioSource::mute, &AudioSource::SetMute>("mute")
      .Property<&AudioSource::isPlaying>("isPlaying")
      .Property<&AudioSource::time>("time")
      .Property<&SourceGroup, &SetSourceGroup>("outputAudioMixerGroup")
      .Method<&AudioSource::Play>("Play")
      .Method<&AudioSource::Stop>("Stop")
      .Method<&AudioSource::Pause>("Pause")
      .Method<&AudioSource::UnPause>("UnPause")
      .Static<&PlayAtPoint>("PlayClipAtPoint");
  Class<engine::AudioListener>(s, "AudioListener").Base<engine::Component>("Component");

  // LoadAudioClip is bound to the wrapper above because the manager's own method takes a
  // std::function. MINMIXERVAL is read each time a level is computed, so a change counts from the
  // next volume call.
  Class<SoundManager>(s, "Tessel.SoundManager")
      .Base<Tessel::Base>("Tessel.Base")
      .Field<&SoundManager::MINMIXERVAL>("MINMIXERVAL")
      .StaticProperty<&KeyEffectVolume, &SetKeyEffectVolume>("keyEffectVolume")
      .Property<&Mixer, &SetMixer>("audioMixer")
      .Method<&LoadAudioClip>("LoadAudioClip")
      .Method<&SoundManager::CanPlayBackSound>("CanPlayBackSound")
      .Method<&SoundManager::CanPlaySoundEffect>("CanPlaySoundEffect")
      .Method<&SoundManager::SetBattleSound>("SetBattleSound")
      .Method<&SoundManager::PlayBacksound>("PlayBacksound")
      .Method<&SoundManager::PlayPreBacksound>("PlayPreBacksound")
      .Method<&SoundManager::RefreshBgm>("RefreshBgm")
      .Method<&SoundManager::RefreshVolume>("RefreshVolume")
      .Method<&SoundManager::Play>("Play")
      .Method<&SoundManager::PlaySpeak>("PlaySpeak")
      .Method<&SoundManager::PlayOneShot>("PlayOneShot")
      .Method<&SoundManager::PlaySkillsound>("PlaySkillsound")
      .Method<&SoundManager::PlayIndepend>("PlayIndepend")
      .Method<&SoundManager::PlayOneChannel>("PlayOneChannel")
      .Method<&SoundManager::StopOneChannel>("StopOneChannel")
      .Method<&SoundManager::PlayBattleSound>("PlayBattleSound")
      .Method<&SoundManager::LoadAudioMixer>("LoadAudioMixer")
      .Method<&SoundManager::SetEffectVolume>("SetEffectVolume")
      .Method<&SoundManager::SetBgmVolume>("SetBgmVolume")
      .Method<&SoundManager::SetAudioPitch>("SetAudioPitch")
      .Method<&SoundManager::SetChanelPitch>("SetChanelPitch");
}

}  // namespace lua::bind
