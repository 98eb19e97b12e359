// The sound manager for the scripts: its operations and the fields MINMIXERVAL,
// keyEffectVolume and audioMixer; the rest of its state stays inside. The engine's audio
// classes are bound by the binding layer (lua/engine_audio_bind.cpp).
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "lua/binder.h"
#include "sound/sound_manager.h"

namespace lua::bind {

namespace {

using Tessel::SoundManager;

// The script function is called once with the clip (nil for none), then released.
void LoadAudioClip(SoundManager& m, std::string name, std::string bundle, Function f) {
  m.LoadAudioClip(name, bundle, CallOnce<std::shared_ptr<engine::AudioClip>>(std::move(f)));
}

}  // namespace

void Sound(State& s) {
  Class<SoundManager>(s, "Tessel.SoundManager")
      .Base<Tessel::Base>("Tessel.Base")
      .Field<&SoundManager::MINMIXERVAL>("MINMIXERVAL")
      .StaticField<&SoundManager::keyEffectVolume>("keyEffectVolume")
      .Field<&SoundManager::audioMixer>("audioMixer")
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
