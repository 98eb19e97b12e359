#pragma once
// The mixer of the audio thread: the playing voices, summed into interleaved stereo float.
// It owns everything it touches; the main thread reaches it only through the command queue.
#include <atomic>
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
  // A device that is not real time (the null device) may wait for a stream's frames, so its
  // mix is the same however far the streamer is behind; a sound card's is never held up.
  void SetWaitForStreams(bool wait) { waitForStreams_.store(wait, std::memory_order_relaxed); }
  // Audio thread: renders `frames` stereo frames into `out` (overwritten), applying every
  // command due by then at its own frame.
  void Render(float* out, int frames);

 private:
  struct Voice {
    uint32_t id = 0;
    uint32_t generation = 0;
    std::shared_ptr<const AudioClipData> clip;
    StreamHold stream;  // a streamed clip's ring; `pos` then counts from its first unread frame
    std::shared_ptr<AudioGroupGain> group;
    std::shared_ptr<VoiceStatus> status;
    VoiceParams params;
    double pos = 0;
    uint64_t consumed = 0;  // a stream's frames consumed
    bool paused = false;
    bool done = false;
  };

  void Apply(AudioCommand& c);
  Voice* Find(uint32_t id);
  void MixVoice(Voice& v, float* out, int frames);
  void MixStream(Voice& v, float* out, int frames);
  float Gain(const Voice& v) const;
  double Step(const Voice& v) const;
  double ClipPosition(const Voice& v) const;

  int rate_;
  std::atomic<bool> waitForStreams_{false};
  uint64_t clock_ = 0;
  HandOff<AudioCommand> queue_;
  std::vector<AudioCommand> pending_;  // taken from the queue, not yet due
  std::vector<Voice> voices_;
};

}  // namespace engine
