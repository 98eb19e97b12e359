#pragma once
// Records the mixed output to a 16-bit WAV file. The audio thread hands each block over and
// goes on; a writer thread of its own does the file work, so a slow disk never stalls the mix.
// Behind the null device, which is not real time, the mixing thread writes the blocks
// itself instead: a mix that runs far ahead of the disk then queues nothing up in memory.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class AudioRecorder {
 public:
  // Null, with the reason, when the file cannot be created.
  static std::unique_ptr<AudioRecorder> Open(const std::string& path, int rate, std::string* error);
  ~AudioRecorder();

  void Write(const float* stereo, int frames);  // audio thread
  // From now on Write writes to the file itself. Before the first Write.
  void WriteInPlace() { inPlace_ = true; }
  // Writes what is queued and closes the file; further writes are dropped.
  void Close();

  const std::string& path() const { return path_; }
  double seconds() const { return static_cast<double>(frames_.load()) / rate_; }
  float peak() const { return peak_.load(); }  // largest absolute sample, 0..1

 private:
  AudioRecorder(std::string path, int rate, void* file);
  void Loop();

  std::string path_;
  int rate_;
  void* file_;  // SNDFILE
  std::atomic<uint64_t> frames_{0};
  std::atomic<float> peak_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::vector<float>> chunks_;
  bool closing_ = false;
  bool inPlace_ = false;
  std::thread thread_;
};

}  // namespace engine
