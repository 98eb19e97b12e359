/*
 * Keeps the main thread's view of one sound and mirrors it to a voice on the audio thread by
 * commands. Play sends the whole state under a new generation, the setters send later changes, and
 * Stop, Pause and Resume name just the voice. What comes back is read from the shared status: the
 * position, and the generation that ended.
 */
#include "engine/audio/audio_source.h"

#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_system.h"

namespace engine {

AudioSource::AudioSource() = default;

AudioSource::~AudioSource() { Send(AudioCommand::Kind::Stop); }

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again leaves it playing undisturbed.
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::Play() {
  if (!clip_) return;
  if (started_) Send(AudioCommand::Kind::Stop);
  playing_ = true;
  paused_ = false;
  started_ = false;
  // The status object is reused between plays, so the generation tells them apart: if play 1
  // reports its end after play 2 began, 1 does not equal 2 and isPlaying stays true.
  ++generation_;
  AudioSystem* sys = AudioSystem::Current();
  if (!sys) return;
  // The id is taken at the first Play and kept for later ones; 0 means none yet.
  if (!voice_) voice_ = sys->NewVoiceId();
  AudioCommand c;
  c.kind = AudioCommand::Kind::Play;
  c.voice = voice_;
  c.generation = generation_;
  c.params = params_;
  c.clip = clip_->shared();
  c.group = group_ ? group_->gain() : nullptr;
  c.status = status_;
  sys->Submit(std::move(c));
  started_ = true;
}

void AudioSource::Stop() {
  if (started_) Send(AudioCommand::Kind::Stop);
  playing_ = false;
  paused_ = false;
  started_ = false;
}

void AudioSource::Pause() {
  if (!isPlaying()) return;
  paused_ = true;
  if (started_) Send(AudioCommand::Kind::Pause);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  if (started_) Send(AudioCommand::Kind::Resume);
}

bool AudioSource::isPlaying() const {
  if (!playing_ || paused_) return false;
  // Without an AudioSystem the voice was never started, so the source counts as playing until Stop
  // or Pause.
  return !(started_ && status_->ended.load(std::memory_order_acquire) == generation_);
}

float AudioSource::time() const {
  if (!started_ || !clip_ || clip_->frequency() <= 0) return 0;
  // Position is in clip frames: 88200 at 44100 Hz is 2 seconds.
  return static_cast<float>(status_->position.load(std::memory_order_relaxed) / clip_->frequency());
}

void AudioSource::SetLoop(bool loop) {
  params_.loop = loop;
  SendParams();
}
void AudioSource::SetVolume(float volume) {
  // A non-finite volume becomes silence, whereas SetPitch ignores a non-finite pitch and keeps the
  // old one.
  params_.volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  SendParams();
}
void AudioSource::SetPitch(float pitch) {
  if (!std::isfinite(pitch)) return;
  params_.pitch = pitch;
  SendParams();
}
void AudioSource::SetMute(bool mute) {
  params_.mute = mute;
  SendParams();
}
void AudioSource::SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) {
  group_ = std::move(group);
  SendParams();
}

void AudioSource::OnEnable() {
  if (playOnAwake_ && clip_ && !playing_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::SendParams() {
  AudioSystem* sys = AudioSystem::Current();
  // Nothing is lost before the start, since Play sends the parameters and group itself.
  if (!sys || !started_) return;
  AudioCommand c;
  c.kind = AudioCommand::Kind::Params;
  c.voice = voice_;
  c.params = params_;
  c.group = group_ ? group_->gain() : nullptr;
  sys->Submit(std::move(c));
}

void AudioSource::Send(AudioCommand::Kind kind) {
  AudioSystem* sys = AudioSystem::Current();
  if (!sys || !voice_) return;
  AudioCommand c;
  c.kind = kind;
  c.voice = voice_;
  sys->Submit(std::move(c));
}

int AudioSource::ReplaceAssets(const AssetReplacement& replacement) {
  auto next = ReplacementOf(clip_, replacement);
  if (!next) return 0;
  // Read before SetClip, which stops the voice. A paused source counts as not playing, so its new
  // clip stays stopped.
  const bool wasPlaying = isPlaying();
  SetClip(std::move(next));
  if (wasPlaying) Play();
  return 1;
}

}  // namespace engine
