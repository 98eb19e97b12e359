#pragma once
// A streamed clip as one voice plays it. The streamer thread decodes the clip's file into a
// ring ahead of the mixer; the mixer reads the ring on the audio thread. The two sides meet
// only in the ring's counters: no lock, and nothing allocated or freed on the audio thread
// (the ring is made by the main thread and freed by the streamer).
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

class AudioStreamer;
class SoundFile;

class AudioStream {
 public:
  static constexpr uint32_t kWindow = 4096;  // frames the mixer reads in one piece
  static constexpr uint32_t kChunk = 4096;   // frames the streamer decodes at a time
  // Frames decoded ahead: about a third of a second at the clip's rate (a power of two).
  static uint32_t CapacityFor(int rate);

  AudioStream(std::shared_ptr<const AudioClipData> clip, bool loop, AudioStreamer& streamer);
  ~AudioStream();
  const AudioClipData& clip() const { return *clip_; }

  // Mixer side. Ended: the streamer is at the file's end and, not looping, decodes nothing
  // more (read it before Available, so the frames it counts are all there are).
  bool Ended() const { return ended_.load(std::memory_order_acquire); }
  // The file could not be read: nothing follows, looping or not.
  bool Failed() const { return failed_.load(std::memory_order_acquire); }
  uint32_t Available() const { return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed); }
  // The first frame not yet consumed; the kWindow frames from it lie one after the other.
  const float* Frames() const;
  void Consume(uint32_t frames);
  // Frames in one pass through the file, once the streamer has reached its end (0 before).
  int64_t PassFrames() const { return passFrames_.load(std::memory_order_acquire); }
  void SetLoop(bool loop);
  // For a mixer that may wait (the null device): until more than `have` frames are there,
  // or the streamer ended and the voice does not loop, or failed.
  void WaitForMore(uint32_t have);
  // The voice is done with the stream; the streamer drops it.
  void Release();

  // Streamer side.
  bool released() const { return released_.load(std::memory_order_acquire); }
  // Decodes a chunk when there is room for one: false when there was nothing to do.
  bool Fill();

 private:
  bool FillChunk();
  bool Rewind();     // for the next pass of a loop
  void Published();  // wakes a waiting mixer
  bool End();
  bool Fail();

  std::shared_ptr<const AudioClipData> clip_;
  AudioStreamer& streamer_;
  const uint32_t channels_;
  const uint32_t capacity_;
  // capacity_ + kWindow frames: the ring, then its first kWindow frames once more, so a read
  // of up to kWindow frames never wraps.
  std::vector<float> ring_;
  std::atomic<uint32_t> write_{0};     // frames written, ever (wraps; differences count)
  std::atomic<uint32_t> read_{0};      // frames consumed, ever
  std::atomic<uint32_t> progress_{0};  // bumped at every write and at the end
  std::atomic<bool> loop_;
  std::atomic<bool> ended_{false};
  std::atomic<bool> failed_{false};
  std::atomic<bool> released_{false};
  std::atomic<int64_t> passFrames_{0};
  // The streamer's alone.
  std::unique_ptr<SoundFile> file_;
  bool opened_ = false;
  int64_t passRead_ = 0;
};

// Who may play a stream holds it through this (a play command, then its voice): move-only,
// and letting go of it (reset, destruction, being moved over) releases the stream. The
// streamer keeps the other reference until it sees the release, so the stream is always
// freed on the streamer's thread, never on the audio thread.
class StreamHold {
 public:
  StreamHold() = default;
  explicit StreamHold(std::shared_ptr<AudioStream> s) : stream_(std::move(s)) {}
  StreamHold(StreamHold&& o) noexcept : stream_(std::move(o.stream_)) {}
  StreamHold& operator=(StreamHold&& o) noexcept {
    if (this != &o) {
      reset();
      stream_ = std::move(o.stream_);
    }
    return *this;
  }
  ~StreamHold() { reset(); }
  void reset() {
    AudioStream* s = stream_.get();
    stream_.reset();
    if (s) s->Release();
  }
  AudioStream* get() const { return stream_.get(); }
  AudioStream* operator->() const { return stream_.get(); }
  explicit operator bool() const { return stream_ != nullptr; }

 private:
  std::shared_ptr<AudioStream> stream_;
};

}  // namespace engine
