#include "engine/audio/audio_streamer.h"

namespace engine {

AudioStreamer::~AudioStreamer() {
  stop_.store(true, std::memory_order_release);
  Wake();
  if (thread_.joinable()) thread_.join();
}

StreamHold AudioStreamer::Start(std::shared_ptr<const AudioClipData> clip, bool loop) {
  auto stream = std::make_shared<AudioStream>(std::move(clip), loop, *this);
  {
    std::lock_guard lock(mutex_);
    incoming_.push_back(stream);
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  }
  count_.fetch_add(1, std::memory_order_relaxed);
  Wake();
  return StreamHold(std::move(stream));
}

void AudioStreamer::Wake() {
  wake_.fetch_add(1, std::memory_order_release);
  wake_.notify_one();
}

void AudioStreamer::Loop() {
  for (;;) {
    // The count first: a stop or a new stream that comes after it also moves it on, so the
    // wait below returns at once instead of sleeping through them.
    const uint32_t seen = wake_.load(std::memory_order_acquire);
    if (stop_.load(std::memory_order_acquire)) break;
    {
      std::lock_guard lock(mutex_);
      for (auto& s : incoming_) active_.push_back(std::move(s));
      incoming_.clear();
    }
    // A released stream is freed here, on this thread.
    const size_t before = active_.size();
    std::erase_if(active_, [](const std::shared_ptr<AudioStream>& s) { return s->released(); });
    if (active_.size() != before) count_.fetch_sub(before - active_.size(), std::memory_order_relaxed);
    bool worked = false;
    for (auto& s : active_) worked |= s->Fill();
    if (!worked) wake_.wait(seen, std::memory_order_acquire);
  }
  active_.clear();
}

}  // namespace engine
