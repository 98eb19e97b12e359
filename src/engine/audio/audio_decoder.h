#pragma once
// The decoder thread: decodes long clips away from the main thread, one at a time, in the
// order asked. Jobs hold only the bytes and the clip's shared state, never the clip itself,
// so no engine object is ever freed on this thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

class AudioDecoder {
 public:
  static AudioDecoder& Get();
  ~AudioDecoder();
  void Post(std::function<void()> job);
  // Waits until every posted job is done (tests, shutdown of a recording).
  void Drain();

 private:
  AudioDecoder() = default;
  void Loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace engine
