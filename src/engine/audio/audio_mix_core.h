#pragma once
// The mixer of the audio thread: the playing voices, summed into interleaved stereo float.
// It owns everything it touches; the main thread reaches it only through the command queue.
#include <cstdint>
#include <vector>

#include "engine/audio/audio_command.h"

namespace engine {

class AudioMixCore {
 public:
  explicit AudioMixCore(int outputRate) : rate_(outputRate) {}

  int outputRate() const { return rate_; }
  uint64_t framesRendered() const { return clock_; }
  size_t playingVoices() const { return voices_.size(); }

  void Submit(AudioCommand c) { queue_.Push(std::move(c)); }
  // Audio thread: renders `frames` stereo frames into `out` (overwritten), applying every
  // command due by then at its own frame.
  void Render(float* out, int frames);

 private:
  struct Voice {
    uint32_t id = 0;
    uint32_t generation = 0;
    std::shared_ptr<const AudioClipData> clip;
    std::shared_ptr<AudioGroupGain> group;
    std::shared_ptr<VoiceStatus> status;
    VoiceParams params;
    double pos = 0;
    bool paused = false;
    bool done = false;
  };

  void Apply(AudioCommand& c);
  Voice* Find(uint32_t id);
  void MixVoice(Voice& v, float* out, int frames);

  int rate_;
  uint64_t clock_ = 0;
  HandOff<AudioCommand> queue_;
  std::vector<AudioCommand> pending_;  // taken from the queue, not yet due
  std::vector<Voice> voices_;
};

}  // namespace engine
