#pragma once
// The engine's sound output: the mixing core, the device it feeds (SDL2, or the null device
// when none opens), the streamer that decodes long clips as they play, and the optional
// recording. One is current at a time, like the engine;
// whoever runs the engine makes it (the cove program, tests). Sources talk to the current
// one; with none, they keep their state and play nothing.
//
// Main thread: commands go into a briefly locked queue and the call returns; nothing here
// ever waits for the audio thread (Flush, for tests and the end of a run, excepted). On the
// null device each command carries the output frame of the engine's clock at which it takes
// effect, and the output advances with the engine's unscaled time, frame by frame.
#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/audio/audio_command.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mix_core.h"
#include "engine/audio/audio_recorder.h"
#include "engine/audio/audio_streamer.h"

namespace engine {

class AudioClip;
class AudioMixerGroup;
class Engine;

struct AudioOptions {
  enum class Device { Auto, Null };  // Auto: SDL2 when a device opens, else null
  Device device = Device::Auto;
  int rate = 48000;
  std::string recordPath;  // a WAV file of the mixed output; empty: none
};

class AudioSystem {
 public:
  explicit AudioSystem(AudioOptions options = {});
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  static AudioSystem* Current();

  int outputRate() const { return rate_; }
  bool hasHardwareDevice() const { return device_ && device_->isHardware(); }
  // A recording that could not be opened leaves this false (the cause is in the log).
  bool recording() const { return recorder_ != nullptr; }

  uint32_t NewVoiceId() { return nextVoice_++; }
  // A Play of a streamed clip gets its stream here.
  void Submit(AudioCommand c);
  size_t streams() const { return streamer_->streams(); }  // streams not yet freed

  // Waits for the null device to render up to the engine's clock.
  void Flush();
  // Flushes, closes the recording and logs its length and peak. Returns the log line.
  std::string FinishRecording();
  double recordedSeconds() const { return recorder_ ? recorder_->seconds() : 0; }
  float recordedPeak() const { return recorder_ ? recorder_->peak() : 0; }

  // The frame hook: moves the null device's clock on.
  void OnFrame();

 private:
  void Render(float* out, int frames);  // audio thread

  AudioSystem* previous_ = nullptr;
  Engine* engine_ = nullptr;
  int hook_ = 0;
  int rate_;
  std::unique_ptr<AudioStreamer> streamer_;
  std::unique_ptr<AudioMixCore> core_;
  std::unique_ptr<AudioRecorder> recorder_;
  std::unique_ptr<AudioDevice> device_;
  double clockSeconds_ = 0;
  uint64_t clockFrames_ = 0;
  uint32_t nextVoice_ = 1;
  bool finished_ = false;
};

// The engine's fire-and-forget positional playback: plays `clip` once at `position`, its
// volume scaled by the distance to the current audio listener, routed to `group` (or none).
// `spatialBlend` 0 plays it as a 2D sound, at its volume wherever the listener is; between 0
// and 1 the distance counts in part.
void PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, glm::vec3 position, float volume = 1.0f,
                     const std::shared_ptr<AudioMixerGroup>& group = nullptr, float spatialBlend = 1.0f);

}  // namespace engine
