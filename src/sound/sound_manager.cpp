/*
 * Plays music and effects by clip name: a play call checks the player's switch, asks LoadAudioClip
 * for the clip and starts a source in the callback. Callbacks hold an engine::Ref to the manager
 * and test it first, because a load may finish later. Effect volume is read at the request, so a
 * change during the load does not reach that sound. OnCreate makes the channels the play calls
 * use. Volume acts in two places: stored preferences set the sources, and LoadAudioMixer also
 * turns them into decibels on the mixer.
 */
#include "sound/sound_manager.h"

#include <cmath>

#include "assets/kv_asset_cache_mgr.h"
#include "assets/kv_assetbundle_load.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/content/asset_bundle.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace Tessel {

namespace {
constexpr int kRotatingChannels = 3;
engine::Prefs& Prefs() { return engine::Engine::Get().prefs(); }
}  // namespace

// Replaces clips in the name table only; a source that already holds an old clip is not touched
// here.
int SoundManager::ReplaceAssets(const engine::AssetReplacement& replacement) {
  int changed = 0;
  for (auto& [name, clip] : sounds) changed += engine::ReplaceHeld(clip, replacement);
  return changed;
}

void SoundManager::OnCreate() {
  engine::Prefs& p = Prefs();
  // This one key decides for all four: when it exists, no default is written, and a missing volume
  // then reads as 0, not 0.6.
  if (!p.HasKey(keyBackSound)) {
    p.SetInt(keyBackSound, 1);
    p.SetInt(keyEffectSound, 1);
    p.SetFloat(keyBackVolume, 0.6f);
    p.SetFloat(keyEffectVolume, 0.6f);
  }
  engine::AudioSource* music = sceneObject()->GetComponent<engine::AudioSource>();
  audio = music ? music : sceneObject()->AddComponent<engine::AudioSource>();
  // These guards keep a repeated call from adding a second set of channels.
  if (independ_list.empty())
    for (int i = 0; i < kRotatingChannels; ++i) independ_list.emplace_back(AddChannel("Independ_" + std::to_string(i)));
  if (!one_channel) {
    one_channel = AddChannel("OneChannel");
    one_channel->SetLoop(false);
  }
}

engine::AudioSource* SoundManager::AddChannel(const std::string& childName) {
  engine::SceneObject* child = sceneObject()->scene().Create(childName, transform());
  return child->AddComponent<engine::AudioSource>();
}

float SoundManager::StoredBackVolume() const { return Prefs().GetFloat(keyBackVolume, 0); }
float SoundManager::StoredEffectVolume() const { return Prefs().GetFloat(keyEffectVolume, 0); }
bool SoundManager::CanPlayBackSound() const { return Prefs().GetInt(keyBackSound, 1) == 1; }
bool SoundManager::CanPlaySoundEffect() const { return Prefs().GetInt(keyEffectSound, 1) == 1; }

void SoundManager::LoadAudioClip(const std::string& name, const std::string& bundle, ClipCallback callback) {
  // The table is keyed by name alone, so a hit ignores `bundle`. It also runs the callback before
  // this method returns, whereas a miss leaves the timing to the loader.
  if (auto it = sounds.find(name); it != sounds.end() && it->second) {
    if (callback) callback(it->second);
    return;
  }
  engine::Ref<SoundManager> self(this);
  KvAssetCacheMgr::Instance().LoadAudio(bundle, name, lua::Function(),
                                        [self, name, callback](std::shared_ptr<engine::AudioClip> clip) {
                                          if (!self) return;
                                          // If two loads of one name overlap, the first to finish
                                          // keeps the entry; the later callback still gets its own
                                          // clip.
                                          if (clip && !self->sounds.contains(name)) self->sounds.emplace(name, clip);
                                          if (callback) callback(clip);
                                        });
}

// The names shift even when nothing is played. After "a" then "b", preName is "a";
// PlayPreBacksound plays "a" and makes "b" the previous one, so repeated calls alternate between
// the two.
void SoundManager::PlayBacksound(const std::string& name, bool canPlay) {
  preName = curName;
  curName = name;
  curStat = canPlay;
  if (!canPlay) {
    if (audio) audio->Stop();
    return;
  }
  if (!CanPlayBackSound() || !audio) return;
  audio->SetVolume(StoredBackVolume());
  engine::Ref<SoundManager> self(this);
  LoadAudioClip(name, bgmAbname + name, [self](std::shared_ptr<engine::AudioClip> clip) {
    if (!self || !clip || !self->audio) return;
    self->audio->SetLoop(true);
    self->audio->SetClip(clip);
    self->audio->Play();
  });
}

void SoundManager::RefreshBgm() {
  if (!audio) return;
  if (CanPlayBackSound()) {
    audio->SetVolume(StoredBackVolume());
    if (!audio->isPlaying() && audio->clip()) {
      audio->SetLoop(true);
      audio->Play();
    }
  } else if (audio->isPlaying()) {
    // The empty name moves the stopped track into preName, where PlayPreBacksound can find it.
    PlayBacksound(std::string(), false);
  }
}

void SoundManager::RefreshVolume(float vol, int stype) {
  switch (stype) {
    case 1:
      if (vol > 0) {
        canPlayBattleSound = true;
        // Stored first because PlayBacksound reads this switch and would return without playing if
        // it were still 0.
        Prefs().SetInt(keyBackSound, 1);
        PlayBacksound(curName, true);
      } else {
        Prefs().SetInt(keyBackSound, 0);
        canPlayBattleSound = false;
        if (audio) audio->Stop();
      }
      return;
    case 2:
      Prefs().SetInt(keyEffectSound, vol > 0 ? 1 : 0);
      return;
    case 3:
      if (audio) audio->SetVolume(vol);
      return;
    default:
      return;
  }
}

void SoundManager::Play(const std::string& name) { PlayOneShot(name, effectAbname); }
void SoundManager::PlaySpeak(const std::string& name) { PlayOneShot(name, "audio_se"); }

void SoundManager::PlayOneShot(const std::string& name, const std::string& abName) {
  if (!CanPlaySoundEffect()) return;
  const float v = StoredEffectVolume();
  engine::Ref<SoundManager> self(this);
  LoadAudioClip(name, abName, [self, v](std::shared_ptr<engine::AudioClip> clip) {
    if (!self || !clip) return;
    // Played at defaultPos, but as a 2D sound: that spot is where a scene's camera, and its
    // ears, stand by default, so these were set to be heard at the effect volume like every
    // other effect; with the listener on the UI camera ten units off, a roll-off by distance
    // would put them 20 dB below the rest.
    engine::PlayClipAtPoint(clip, self->defaultPos, v, self->effectGroup_, 0.0f);
  });
}

void SoundManager::PlaySkillsound(const std::string& name) { PlayOnRotatingChannel(name, skillAbname); }
void SoundManager::PlayIndepend(const std::string& name) { PlayOnRotatingChannel(name, effectAbname); }

void SoundManager::PlayOnRotatingChannel(const std::string& name, const std::string& bundle) {
  if (!CanPlaySoundEffect()) return;
  const float v = StoredEffectVolume();
  engine::Ref<SoundManager> self(this);
  LoadAudioClip(name, bundle, [self, v](std::shared_ptr<engine::AudioClip> clip) {
    if (!self || !clip) return;
    // The channel is picked when the clip arrives, so rotation follows the order in which loads
    // finish.
    self->PlayOnNextChannel(std::move(clip), v);
  });
}

void SoundManager::PlayOnNextChannel(std::shared_ptr<engine::AudioClip> clip, float volume) {
  if (independ_list.empty()) return;
  // Advances before use: from index 0 with three channels the order is 1, 2, 0, 1, so a fourth
  // sound cuts off the first if it is still playing.
  channel_index = (channel_index + 1) % static_cast<int32_t>(independ_list.size());
  engine::AudioSource* channel = independ_list[static_cast<size_t>(channel_index)].Get();
  if (!channel) return;
  channel->Stop();
  channel->SetVolume(volume);
  channel->SetClip(std::move(clip));
  channel->Play();
}

// One shared source: each clip that arrives replaces the one playing. An empty `abName` means the
// effect bundle.
void SoundManager::PlayOneChannel(const std::string& name, const std::string& abName) {
  if (!CanPlaySoundEffect()) return;
  const float v = StoredEffectVolume();
  engine::Ref<SoundManager> self(this);
  LoadAudioClip(name, abName.empty() ? effectAbname : abName, [self, v](std::shared_ptr<engine::AudioClip> clip) {
    if (!self || !clip || !self->one_channel) return;
    engine::AudioSource* ch = self->one_channel.Get();
    ch->SetVolume(v);
    ch->Stop();
    ch->SetClip(std::move(clip));
    ch->Play();
  });
}

void SoundManager::StopOneChannel() {
  if (one_channel) one_channel->Stop();
}

// Needs both the effect switch and canPlayBattleSound, which RefreshVolume(0, 1) also clears.
void SoundManager::PlayBattleSound(const std::string& name, int ttype) {
  if (!CanPlaySoundEffect() || !canPlayBattleSound) return;
  if (ttype == 1)
    Play(name);
  else if (ttype == 3)
    PlaySkillsound(name);
  else
    PlaySpeak(name);
}

void SoundManager::LoadAudioMixer(const std::string& abname, const std::string& assetName) {
  // With any other kind of loader the cast gives null and the current mixer stays.
  auto* loader = dynamic_cast<KvAssetbundleLoad*>(KvAssetCacheMgr::AssetMgr());
  if (!loader) return;
  engine::Ref<SoundManager> self(this);
  loader->SyncLoadAb(abname, [self, assetName](std::shared_ptr<engine::AssetBundle> b) {
    if (!self || !b || !b->isLoaded()) return;
    std::string error;
    auto mixer = b->LoadAsset<engine::AudioMixer>(assetName, &error);
    if (!mixer) {
      engine::Log::Errorf("SoundManager: no audio mixer '{}' in {} ({})", assetName, b->GetName(), error);
      return;
    }
    self->audioMixer = std::move(mixer);
    self->missingParameters_.clear();
  });
  // Reads audioMixer at once, so a new mixer counts only if the callback ran before SyncLoadAb
  // returned. After a failed load, an earlier mixer is routed and set again.
  if (!audioMixer) return;
  RouteToMixer();
  // Maps 0..1 linearly to decibels: with MINMIXERVAL -20, a stored 0.6 gives -20 + 0.6 * 20 = -8
  // dB.
  const float span = std::fabs(MINMIXERVAL);
  SetMixerVolume("Effect", MINMIXERVAL + StoredEffectVolume() * span);
  SetMixerVolume("BGM", MINMIXERVAL + StoredBackVolume() * span);
}

// The caller must have checked audioMixer. Without a matching group the sources are given null.
void SoundManager::RouteToMixer() {
  auto first = [this](const char* sub) {
    auto groups = audioMixer->FindMatchingGroups(sub);
    return groups.empty() ? nullptr : groups.front();
  };
  bgmGroup_ = first("BGM");
  effectGroup_ = first("Effect");
  if (audio) audio->SetOutputAudioMixerGroup(bgmGroup_);
  for (auto& ch : independ_list)
    if (ch) ch->SetOutputAudioMixerGroup(effectGroup_);
  if (one_channel) one_channel->SetOutputAudioMixerGroup(effectGroup_);
}

// With MINMIXERVAL -20, 0.5 gives -10 dB and 1 gives 0 dB; zero or less jumps to kSilentDb. The
// preference is not written.
void SoundManager::SetEffectVolume(float value) {
  if (!audioMixer) return;
  SetMixerVolume("Effect", value <= 0 ? engine::AudioMixer::kSilentDb : MINMIXERVAL + std::fabs(MINMIXERVAL) * value);
}

void SoundManager::SetBgmVolume(float value) {
  if (!audioMixer) return;
  SetMixerVolume("BGM", value <= 0 ? engine::AudioMixer::kSilentDb : MINMIXERVAL + std::fabs(MINMIXERVAL) * value);
}

void SoundManager::SetMixerVolume(const char* parameter, float db) {
  if (audioMixer->SetFloat(parameter, db)) return;
  // insert() reports true only for a new name, so repeated failures stay quiet until
  // LoadAudioMixer clears the set.
  if (missingParameters_.insert(parameter).second)
    engine::Log::Warningf("SoundManager: the mixer '{}' exposes no parameter '{}'; its volume stays as it is",
                          audioMixer->GetName(), parameter);
}

void SoundManager::SetAudioPitch(float speed) {
  if (audio) audio->SetPitch(audio->pitch() * speed);
}

// Sets the pitch outright, on the rotating channels only.
void SoundManager::SetChanelPitch(float speed) {
  for (auto& ch : independ_list)
    if (ch) ch->SetPitch(speed);
}

}  // namespace Tessel
