/*
 * Renders audio without a card, on a thread that works only while rendered_ is behind target_.
 * AdvanceTo raises the target and wakes the thread, Loop renders towards it in blocks, and Flush
 * waits until it has caught up. The mutex guards both counters and the stop flag.
 */
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/log.h"

namespace engine {

namespace {

class NullAudioDevice : public AudioDevice {
 public:
  NullAudioDevice(int rate, RenderFn render) : rate_(rate), render_(std::move(render)) {
    // Started in the body, when every member Loop uses has been initialized.
    thread_ = std::thread([this] { Loop(); });
  }
  ~NullAudioDevice() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  int rate() const override { return rate_; }
  bool isHardware() const override { return false; }
  std::string_view name() const override { return "null"; }

  void AdvanceTo(uint64_t frame) override {
    {
      std::lock_guard lock(mutex_);
      // The target only moves forward; an equal or earlier frame changes nothing.
      if (frame <= target_) return;
      target_ = frame;
    }
    wake_.notify_one();
  }

  void Flush() override {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return rendered_ >= target_ || stop_; });
  }

 private:
  static constexpr uint64_t kBlock = 512;

  void Loop() {
    std::vector<float> buffer(2 * kBlock);
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || target_ > rendered_; });
      if (stop_) break;
      // Going from 0 to 1200 renders blocks of 512, 512 and 176 frames.
      const uint64_t n = std::min(kBlock, target_ - rendered_);
      lock.unlock();
      try {
        render_(buffer.data(), static_cast<int>(n));
      } catch (const std::exception& e) {
        Log::Error(std::string("audio: mixing failed: ") + e.what());
      }
      lock.lock();
      // Counted even when render_ threw, so a failing mix cannot leave Flush waiting or the loop
      // retrying the same block.
      rendered_ += n;
      if (rendered_ >= target_) idle_.notify_all();
    }
    idle_.notify_all();
  }

  int rate_;
  RenderFn render_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  uint64_t target_ = 0;
  uint64_t rendered_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenNullAudioDevice(int rate, AudioDevice::RenderFn render) {
  return std::make_unique<NullAudioDevice>(rate, std::move(render));
}

}  // namespace engine
