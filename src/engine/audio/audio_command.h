#pragma once
// What the main thread tells the audio thread, and what a voice tells back. Commands carry
// the frame of the output clock at which they take effect (0: as soon as the audio thread
// sees them), so a null device reproduces the same mix for the same frames every time.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_stream.h"

namespace engine {

// Shared by a source and its voice: the generation of the last play that ended by itself,
// and the playback position, both written by the audio thread.
struct VoiceStatus {
  std::atomic<uint32_t> ended{0};
  std::atomic<double> position{0};  // in frames of the clip, at the clip's rate
};

struct VoiceParams {
  float volume = 1;  // GroupGain: the group's new gain
  float pitch = 1;
  float spatialGain = 1;  // distance attenuation of a positional one-shot
  bool loop = false;
  bool mute = false;
};

struct AudioCommand {
  enum class Kind : uint8_t { Play, Stop, Pause, Resume, Params, GroupGain, StopAll };
  Kind kind = Kind::Stop;
  uint32_t voice = 0;
  uint64_t at = 0;
  VoiceParams params;
  uint32_t generation = 0;
  std::shared_ptr<const AudioClipData> clip;
  StreamHold stream;                      // Play of a streamed clip: its ring, made by the main thread
  std::shared_ptr<AudioGroupGain> group;  // null: straight to the output; GroupGain: the group set
  std::shared_ptr<VoiceStatus> status;    // null for fire-and-forget voices
};

// Briefly locked: the producer appends under the lock, the consumer swaps the whole batch
// out, so neither side ever holds it for more than a push or a swap.
template <class T>
class HandOff {
 public:
  void Push(T item) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
  }
  // Appends everything pushed so far to `out`.
  void TakeAll(std::vector<T>& out) {
    {
      std::lock_guard lock(mutex_);
      if (items_.empty()) return;
      swap_.swap(items_);
    }
    for (auto& i : swap_) out.push_back(std::move(i));
    swap_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<T> items_;
  std::vector<T> swap_;  // consumer-side only
};

}  // namespace engine
