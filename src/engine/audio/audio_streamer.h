#pragma once
// The streamer: one thread that keeps every playing stream's ring filled, a chunk per stream
// in turn, and sleeps when all are full. It wakes when a stream is added, when the mixer has
// made room, and when a mixer waits for frames; none of these takes a lock on the audio
// thread. The audio system owns it, and it outlives every voice that plays a stream.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/audio/audio_stream.h"

namespace engine {

class AudioStreamer {
 public:
  AudioStreamer() = default;
  ~AudioStreamer();
  AudioStreamer(const AudioStreamer&) = delete;
  AudioStreamer& operator=(const AudioStreamer&) = delete;

  // Main thread: a stream of `clip` for a voice about to play it (it fills from now on).
  StreamHold Start(std::shared_ptr<const AudioClipData> clip, bool loop);
  // Any thread; never blocks.
  void Wake();
  size_t streams() const { return count_.load(std::memory_order_relaxed); }

 private:
  void Loop();

  std::mutex mutex_;  // for `incoming_`: the main thread and the streamer only
  std::vector<std::shared_ptr<AudioStream>> incoming_;
  std::vector<std::shared_ptr<AudioStream>> active_;  // the streamer's own
  std::atomic<uint32_t> wake_{0};
  std::atomic<size_t> count_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;  // started with the first stream
};

}  // namespace engine
