/*
 * Runs posted jobs one by one on a thread that the first Post starts. The mutex guards the queue
 * and both flags, and is released while a job runs so that posting never waits for a decode.
 */
#include "engine/audio/audio_decoder.h"

#include <exception>

#include "engine/core/log.h"

namespace engine {

AudioDecoder& AudioDecoder::Get() {
  static AudioDecoder decoder;
  return decoder;
}

AudioDecoder::~AudioDecoder() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    // Queued jobs are discarded; one already running is finished before the join returns.
    jobs_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void AudioDecoder::Post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    jobs_.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  }
  wake_.notify_one();
}

void AudioDecoder::Drain() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough, because Loop removes a job before running it.
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void AudioDecoder::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (stop_) break;
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    try {
      job();
    } catch (const std::exception& e) {
      Log::Error(std::string("audio: decoding failed: ") + e.what());
    }
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
  busy_ = false;
  idle_.notify_all();
}

}  // namespace engine
