/*
 * Runs sound output from a play command to the device. Commands made on the main thread are
 * stamped with an output frame, given a stream if their clip is streamed, and passed to the mixing
 * core. The device calls back into Render, which mixes and then records the same samples. A hook
 * at the render stage adds up engine time and moves the device on. The order of setup and teardown
 * matters, because the device's callback uses the core and the recorder, and the core's voices use
 * the streamer.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {

namespace {
AudioSystem* gCurrent = nullptr;
}

AudioSystem* AudioSystem::Current() { return gCurrent; }

AudioSystem::AudioSystem(AudioOptions options) : rate_(options.rate > 0 ? options.rate : 48000) {
  streamer_ = std::make_unique<AudioStreamer>();
  core_ = std::make_unique<AudioMixCore>(rate_);
  if (!options.recordPath.empty()) {
    std::string why;
    recorder_ = AudioRecorder::Open(options.recordPath, rate_, &why);
    if (!recorder_) Log::Errorf("audio: cannot record to {}: {}", options.recordPath, why);
  }
  auto render = [this](float* out, int frames) { Render(out, frames); };
  if (options.device == AudioOptions::Device::Auto) {
    std::string why;
    device_ = OpenSdlAudioDevice(rate_, render, &why);
    if (device_)
      Log::Infof("audio: playing on the sound device at {} Hz", rate_);
    else
      Log::Infof("audio: no sound device ({}); the null device keeps time with the engine clock", why);
  }
  if (!device_) {
    // Nothing renders before the first AdvanceTo, so these are set before any mix.
    core_->SetWaitForStreams(true);
    if (recorder_) recorder_->WriteInPlace();
    device_ = OpenNullAudioDevice(rate_, render);
  }
  engine_ = Engine::Current();
  if (engine_) hook_ = engine_->AddStageHook(Stage::Render, [this] { OnFrame(); });
  // The system that was current before comes back when this one goes, so one can be made within
  // another's lifetime.
  previous_ = gCurrent;
  gCurrent = this;
}

AudioSystem::~AudioSystem() {
  if (engine_ && hook_ && Engine::Current() == engine_) engine_->RemoveStageHook(hook_);
  if (gCurrent == this) gCurrent = previous_;
  device_.reset();  // stops the audio thread before the core and the recorder go
  core_.reset();    // its voices release their streams before the streamer goes
  streamer_.reset();
}

void AudioSystem::Submit(AudioCommand c) {
  c.at = device_->isHardware() ? 0 : clockFrames_;
  if (c.kind == AudioCommand::Kind::Play && c.clip && c.clip->streamed())
    c.stream = streamer_->Start(c.clip, c.params.loop);
  core_->Submit(std::move(c));
}

void AudioSystem::OnFrame() {
  if (engine_) clockSeconds_ += engine_->time().unscaledDeltaTime;
  // The running total is rounded, not each step, so errors do not add up: at 48000 Hz, steps of
  // 1/144 s give totals of 333, 667 and 1000 frames, where rounded steps would reach only 999.
  clockFrames_ = static_cast<uint64_t>(std::llround(clockSeconds_ * rate_));
  device_->AdvanceTo(clockFrames_);
}

void AudioSystem::Render(float* out, int frames) {
  core_->Render(out, frames);
  if (recorder_) recorder_->Write(out, frames);
}

void AudioSystem::Flush() { device_->Flush(); }

std::string AudioSystem::FinishRecording() {
  if (!recorder_ || finished_) return {};
  finished_ = true;
  // The null device must first render up to the clock, or the last frames would miss the file.
  Flush();
  recorder_->Close();
  const float peak = recorder_->peak();
  // A peak of 0.5 reads as -6.0 dBFS; a peak of 0 has no logarithm, hence the word instead.
  std::string line =
      fmt::format("audio: recorded {:.2f} s to {} (peak {:.3f}, {})", recorder_->seconds(), recorder_->path(), peak,
                  peak > 0 ? fmt::format("{:.1f} dBFS", 20 * std::log10(peak)) : "silent");
  Log::Info(line);
  return line;
}

void PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, glm::vec3 position, float volume,
                     const std::shared_ptr<AudioMixerGroup>& group, float spatialBlend) {
  AudioSystem* sys = AudioSystem::Current();
  if (!sys || !clip) return;
  float spatial = 1.0f;
  if (AudioListener* l = AudioListener::Current(); l && l->transform()) {
    const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    // At blend 0.5 an attenuation of 0.4 gives 1 + 0.5 * (0.4 - 1) = 0.7. This is worked out once,
    // when the sound starts.
    spatial = 1.0f + blend * (AudioListener::Attenuation(glm::length(position - l->transform()->position())) - 1.0f);
  }
  AudioCommand c;
  c.kind = AudioCommand::Kind::Play;
  c.voice = sys->NewVoiceId();
  c.clip = clip->shared();
  c.group = group ? group->gain() : nullptr;
  c.params.volume = volume;
  c.params.spatialGain = spatial;
  sys->Submit(std::move(c));
}

}  // namespace engine
