#pragma once
// The game's music and sound effects: one looping music channel (the source on the
// manager's object), three rotating effect channels ("Independ_0".."Independ_2"), one single
// effect channel ("OneChannel") and positional one-shots. Clips come by name from the sound
// bundles through the current loader and stay in a name table for the life of the program;
// the player's switches and volumes live in the preferences; an optional mixer exposes the
// volume parameters "BGM" and "Effect". Registered as "SoundManager". Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "framework/manager.h"

namespace engine {
class AudioClip;
class AudioMixer;
class AudioMixerGroup;
class AudioSource;
}  // namespace engine

namespace Tessel {

class SoundManager : public Manager {
 public:
  COVE_TYPE_NAME(SoundManager)
  using ClipCallback = std::function<void(std::shared_ptr<engine::AudioClip>)>;

  float MINMIXERVAL = -20;
  engine::Ref<engine::AudioSource> audio;
  engine::Ref<engine::AudioSource> one_channel;
  std::vector<engine::Ref<engine::AudioSource>> independ_list;
  int32_t channel_index = 0;
  std::map<std::string, std::shared_ptr<engine::AudioClip>> sounds;
  std::string bgmAbname = "audio_bgm_";
  std::string effectAbname = "audio_se";
  std::string skillAbname = "audio_skill";
  std::string keyBackSound = "cove_game_BackSound";
  std::string keyEffectSound = "cove_game_EffectSound";
  std::string keyBackVolume = "cove_game_BackVolume";
  static inline std::string keyEffectVolume = "cove_game_EffectVolume";
  std::shared_ptr<engine::AudioMixer> audioMixer;
  bool canPlayBattleSound = true;
  glm::vec3 defaultPos{0, 0, -10};
  std::string curName;
  bool curStat = false;
  std::string preName;

  void OnCreate() override;
  // The clips of `sounds` from a rebuilt bundle (the next Play takes the new one).
  int ReplaceAssets(const engine::AssetReplacement& replacement) override;

  void LoadAudioClip(const std::string& name, const std::string& bundle, ClipCallback callback);
  bool CanPlayBackSound() const;
  bool CanPlaySoundEffect() const;
  void SetBattleSound(bool canPlay) { canPlayBattleSound = canPlay; }
  void PlayBacksound(const std::string& name, bool canPlay);
  void PlayPreBacksound() { PlayBacksound(preName, true); }
  void RefreshBgm();
  void RefreshVolume(float vol, int stype);
  void Play(const std::string& name);
  void PlaySpeak(const std::string& name);
  void PlayOneShot(const std::string& name, const std::string& abName);
  void PlaySkillsound(const std::string& name);
  void PlayIndepend(const std::string& name);
  void PlayOneChannel(const std::string& name, const std::string& abName);
  void StopOneChannel();
  void PlayBattleSound(const std::string& name, int ttype);
  void LoadAudioMixer(const std::string& abname, const std::string& assetName);
  void SetEffectVolume(float value);
  void SetBgmVolume(float value);
  void SetAudioPitch(float speed);
  void SetChanelPitch(float speed);

 private:
  float StoredBackVolume() const;
  float StoredEffectVolume() const;
  engine::AudioSource* AddChannel(const std::string& childName);
  void PlayOnRotatingChannel(const std::string& name, const std::string& bundle);
  void PlayOnNextChannel(std::shared_ptr<engine::AudioClip> clip, float volume);
  void SetMixerVolume(const char* parameter, float db);
  void RouteToMixer();

  // The mixer's groups the channels are routed to (the one-shots too): "BGM" and "Effect".
  std::shared_ptr<engine::AudioMixerGroup> bgmGroup_;
  std::shared_ptr<engine::AudioMixerGroup> effectGroup_;
  std::set<std::string> missingParameters_;  // warned about once per mixer
};

}  // namespace Tessel
