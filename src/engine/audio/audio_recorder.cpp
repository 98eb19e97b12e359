/*
 * Writes stereo float blocks to a 16-bit WAV file through libsndfile. Write either copies a block
 * into a queue that Loop drains on its own thread, or, in place, writes it directly. The mutex
 * guards the queue and the closing flag, and Close lets the queue drain before it closes the file.
 */
#include "engine/audio/audio_recorder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace engine {

std::unique_ptr<AudioRecorder> AudioRecorder::Open(const std::string& path, int rate, std::string* error) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) {
    // No handle exists after a failed open, so the reason is asked for with a null one.
    if (error) *error = sf_strerror(nullptr);
    return nullptr;
  }
  // Out-of-range samples clip instead of wrapping around.
  sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return std::unique_ptr<AudioRecorder>(new AudioRecorder(path, rate, f));
}

// The thread starts inside the initialiser list. It is the last member declared, so the mutex,
// queue and flags that Loop uses already exist; keep it last.
AudioRecorder::AudioRecorder(std::string path, int rate, void* file)
    : path_(std::move(path)), rate_(rate), file_(file), thread_([this] { Loop(); }) {}

AudioRecorder::~AudioRecorder() { Close(); }

void AudioRecorder::Write(const float* stereo, int frames) {
  if (frames <= 0) return;
  // A plain load and store suffice because one thread calls Write; a second writer could lose a
  // peak.
  float peak = peak_.load(std::memory_order_relaxed);
  for (size_t i = 0; i < 2 * static_cast<size_t>(frames); ++i) peak = std::max(peak, std::fabs(stereo[i]));
  peak_.store(peak, std::memory_order_relaxed);
  if (inPlace_) {
    std::lock_guard lock(mutex_);  // against Close: nothing is written to a closed file
    if (closing_) return;
    sf_writef_float(static_cast<SNDFILE*>(file_), stereo, frames);
    frames_.fetch_add(static_cast<uint64_t>(frames));
    return;
  }
  // The copy is made before taking the lock, to keep the lock short.
  std::vector<float> chunk(stereo, stereo + 2 * static_cast<size_t>(frames));
  {
    std::lock_guard lock(mutex_);
    if (closing_) return;
    chunks_.push_back(std::move(chunk));
  }
  frames_.fetch_add(static_cast<uint64_t>(frames));
  wake_.notify_one();
}

void AudioRecorder::Close() {
  {
    std::lock_guard lock(mutex_);
    if (closing_) return;
    closing_ = true;
  }
  wake_.notify_all();
  // Joining first lets Loop write its last batch before the file is closed.
  if (thread_.joinable()) thread_.join();
  sf_close(static_cast<SNDFILE*>(file_));
}

void AudioRecorder::Loop() {
  std::vector<std::vector<float>> batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return closing_ || !chunks_.empty(); });
    // Swapping takes the queued blocks in order and leaves the file work outside the lock.
    batch.swap(chunks_);
    const bool last = closing_;
    lock.unlock();
    for (const auto& c : batch)
      sf_writef_float(static_cast<SNDFILE*>(file_), c.data(), static_cast<sf_count_t>(c.size() / 2));
    batch.clear();
    lock.lock();
    if (last && chunks_.empty()) return;
  }
}

}  // namespace engine
