#pragma once
// A sound player on a scene object: a clip, play / stop / pause, loop, volume, pitch (speed),
// mute and the mixer group it is routed to. The state here is the main thread's; the voice
// on the audio thread follows it through commands and reports only that it ran to its end.
#include <memory>

#include "engine/audio/audio_command.h"
#include "engine/core/component.h"

namespace engine {

class AudioClip;
class AudioMixerGroup;

class AudioSource : public Component {
 public:
  COVE_TYPE_NAME(AudioSource)
  AudioSource();
  ~AudioSource() override;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  void SetClip(std::shared_ptr<AudioClip> clip);  // stops what played
  // From the start.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Playing and not paused; false once a clip that does not loop has run to its end.
  bool isPlaying() const;
  float time() const;  // seconds into the clip

  bool loop() const { return params_.loop; }
  void SetLoop(bool loop);
  float volume() const { return params_.volume; }
  void SetVolume(float volume);  // 0..1
  float pitch() const { return params_.pitch; }
  void SetPitch(float pitch);
  bool mute() const { return params_.mute; }
  void SetMute(bool mute);
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
  const std::shared_ptr<AudioMixerGroup>& outputAudioMixerGroup() const { return group_; }
  void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group);

  void OnEnable() override;
  void OnDisable() override;
  // A replaced clip that was playing plays on, the new one from its start.
  int ReplaceAssets(const AssetReplacement& replacement) override;

 private:
  void SendParams();
  void Send(AudioCommand::Kind kind);  // a command that names only the voice

  std::shared_ptr<AudioClip> clip_;
  std::shared_ptr<AudioMixerGroup> group_;
  VoiceParams params_;
  bool playOnAwake_ = false;
  bool playing_ = false;  // asked to play (until Stop, or the voice's end)
  bool paused_ = false;
  bool started_ = false;  // the voice was started on the audio thread
  uint32_t voice_ = 0;
  uint32_t generation_ = 0;
  std::shared_ptr<VoiceStatus> status_ = std::make_shared<VoiceStatus>();
};

template <class D>
void Describe(D& d, Of<AudioSource>) {
  d.template Base<Component>("Component")
      .template Property<&AudioSource::clip, &AudioSource::SetClip>("clip")
      .template Property<&AudioSource::loop, &AudioSource::SetLoop>("loop")
      .template Property<&AudioSource::volume, &AudioSource::SetVolume>("volume")
      .template Property<&AudioSource::pitch, &AudioSource::SetPitch>("pitch")
      .template Property<&AudioSource::mute, &AudioSource::SetMute>("mute")
      .template Property<&AudioSource::playOnAwake, &AudioSource::SetPlayOnAwake>("playOnAwake")
      // A group of a mixer, which a template cannot name.
      .ScriptOnly()
      .template Property<&AudioSource::outputAudioMixerGroup, &AudioSource::SetOutputAudioMixerGroup>(
          "outputAudioMixerGroup")
      .template Property<&AudioSource::isPlaying>("isPlaying")
      .template Property<&AudioSource::time>("time")
      .template Method<&AudioSource::Play>("Play")
      .template Method<&AudioSource::Stop>("Stop")
      .template Method<&AudioSource::Pause>("Pause")
      .template Method<&AudioSource::UnPause>("UnPause");
}

}  // namespace engine
