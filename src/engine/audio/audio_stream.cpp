/*
 * Decodes a sound file into a ring of frames for the mixer to read. Fill is the producing side: it
 * opens the file on first use, decodes a chunk at a time, and rewinds or ends at the end of the
 * file. Frames and Consume are the reading side. The two share free-running 32-bit frame counters,
 * and progress_ wakes a reader blocked in WaitForMore.
 */
#include "engine/audio/audio_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>

#include "engine/audio/audio_streamer.h"
#include "engine/audio/sound_file.h"
#include "engine/core/log.h"

namespace engine {

// Slots are found by masking with capacity - 1, so the result must be a power of two, and so must
// the larger of kChunk and kWindow. At 48000 Hz, 16000 rounds up to 16384 frames, about a third of
// a second.
uint32_t AudioStream::CapacityFor(int rate) {
  // At least two chunks, so the streamer has room while the mixer reads a window.
  return std::max(std::bit_ceil(static_cast<uint32_t>(std::max(rate, 0) / 3)), 2 * std::max(kChunk, kWindow));
}

AudioStream::AudioStream(std::shared_ptr<const AudioClipData> clip, bool loop, AudioStreamer& streamer)
    : clip_(std::move(clip)),
      streamer_(streamer),
      channels_(static_cast<uint32_t>(clip_->channels)),
      capacity_(CapacityFor(clip_->frequency)),
      ring_(static_cast<size_t>(capacity_ + kWindow) * channels_),
      loop_(loop) {}

AudioStream::~AudioStream() = default;

const float* AudioStream::Frames() const {
  // With a capacity of 16384, read counter 16390 lands on slot 6. The mirrored frames past the
  // ring's end keep kWindow frames contiguous from any slot.
  const uint32_t slot = read_.load(std::memory_order_relaxed) & (capacity_ - 1);
  return ring_.data() + static_cast<size_t>(slot) * channels_;
}

void AudioStream::Consume(uint32_t frames) {
  if (frames == 0) return;
  const uint32_t r = read_.load(std::memory_order_relaxed);
  // Unsigned subtraction stays right when the counters wrap: write 5 minus read 4294967290 is 11
  // frames.
  const uint32_t before = capacity_ - (write_.load(std::memory_order_relaxed) - r);
  read_.store(r + frames, std::memory_order_release);
  // Wake the streamer once a chunk's room opens up, not on every block.
  if (before < kChunk && before + frames >= kChunk) streamer_.Wake();
}

void AudioStream::SetLoop(bool loop) {
  if (loop_.exchange(loop, std::memory_order_relaxed) != loop && loop) streamer_.Wake();
}

void AudioStream::WaitForMore(uint32_t have) {
  for (;;) {
    // Taken before the checks: if the streamer publishes between them and the wait, the counter
    // differs and the wait returns at once.
    const uint32_t seen = progress_.load(std::memory_order_acquire);
    if (Available() > have || (Ended() && (Failed() || !loop_.load(std::memory_order_relaxed)))) return;
    streamer_.Wake();
    progress_.wait(seen, std::memory_order_acquire);
  }
}

void AudioStream::Release() {
  released_.store(true, std::memory_order_release);
  streamer_.Wake();
}

void AudioStream::Published() {
  progress_.fetch_add(1, std::memory_order_release);
  progress_.notify_all();
}

bool AudioStream::Fail() {
  // Set before End publishes, so a woken waiter sees the failure and does not wait on for a loop.
  failed_.store(true, std::memory_order_release);
  return End();
}

bool AudioStream::End() {
  ended_.store(true, std::memory_order_release);
  Published();
  return true;
}

bool AudioStream::Rewind() {
  passRead_ = 0;
  if (file_->Rewind()) return true;
  Log::Errorf("audio: {} cannot go back to its start to loop ({})", clip_->file->Describe(), file_->error());
  return false;
}

bool AudioStream::Fill() {
  // An exception becomes a failed stream, which also releases a waiting reader.
  try {
    return FillChunk();
  } catch (const std::exception& e) {
    Log::Errorf("audio: streaming {} failed: {}", clip_->file->Describe(), e.what());
    return Fail();
  }
}

// False means there is nothing to do now: the stream is over, or less than a chunk is free. True
// means that frames were added or the state moved on.
bool AudioStream::FillChunk() {
  if (ended_.load(std::memory_order_relaxed)) {
    // At the end, not looping; a voice that loops after all has the streamer go round again.
    if (!loop_.load(std::memory_order_relaxed) || Failed()) return false;
    if (!Rewind()) return Fail();
    ended_.store(false, std::memory_order_release);
  }
  const uint32_t w = write_.load(std::memory_order_relaxed);
  // The acquire pairs with the release in Consume, so slots are overwritten only after the mixer
  // has finished with them.
  if (capacity_ - (w - read_.load(std::memory_order_acquire)) < kChunk) return false;
  if (!opened_) {
    opened_ = true;
    file_ = std::make_unique<SoundFile>();
    std::string why;
    if (!file_->Open(clip_->file, &why)) {
      Log::Errorf("audio: cannot stream {}: {}", clip_->file->Describe(), why);
      return Fail();
    }
  }
  const uint32_t slot = w & (capacity_ - 1);
  const uint32_t room = std::min(kChunk, capacity_ - slot);  // up to the ring's end
  float* to = ring_.data() + static_cast<size_t>(slot) * channels_;
  const int64_t got = file_->Read(to, room);
  if (got <= 0) {
    // An empty pass fails even when looping; otherwise the stream would rewind forever without
    // producing a frame.
    if (passRead_ == 0) {
      Log::Errorf("audio: {} decodes to nothing ({})", clip_->file->Describe(), file_->error());
      return Fail();
    }
    // Zero means the length is not yet measured, so the first full pass sets it and warns at most
    // once.
    if (passFrames_.load(std::memory_order_relaxed) == 0) {
      if (passRead_ < clip_->fileFrames)
        Log::Warningf("audio: {} is truncated: {} of {} frames", clip_->file->Describe(), passRead_, clip_->fileFrames);
      passFrames_.store(passRead_, std::memory_order_release);
    }
    if (!loop_.load(std::memory_order_relaxed)) return End();
    return Rewind() || Fail();
  }
  // Frames at the ring's start are copied past its end too, slot 5 to capacity_ + 5, for windows
  // that cross the end.
  if (slot < kWindow) {
    const size_t mirrored = std::min<size_t>(static_cast<size_t>(got), kWindow - slot);
    std::memcpy(ring_.data() + static_cast<size_t>(capacity_ + slot) * channels_, to,
                mirrored * channels_ * sizeof(float));
  }
  passRead_ += got;
  // Stored after the samples and their mirror, so a reader that acquires the new count finds them
  // complete.
  write_.store(w + static_cast<uint32_t>(got), std::memory_order_release);
  Published();
  return true;
}

}  // namespace engine
