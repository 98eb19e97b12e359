#pragma once
// Hashes download bodies beside the transfer thread: chunks are handed over as they are
// written, so the digest is ready moments after the last byte and a large update costs the
// slower of receiving and hashing, not their sum. One thread for every transfer; the
// backlog is bounded, so a hasher that falls behind slows the transfer rather than growing
// memory.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/io/md5.h"

namespace engine {

class BodyHasher {
 public:
  struct Job {
    Md5Stream md5;
    size_t pending = 0;  // chunks handed over and not hashed yet (under the hasher's lock)
    bool failed = false;
  };

  static BodyHasher& Instance();

  // Hands over a copy of the chunk; waits while the backlog is full.
  void Add(const std::shared_ptr<Job>& job, const char* data, size_t n);
  // Waits until the job's chunks are hashed.
  void Wait(const std::shared_ptr<Job>& job);
  // Waits for the job's chunks; its digest, or "" when hashing failed. Once per job.
  std::string Finish(const std::shared_ptr<Job>& job);

 private:
  static constexpr size_t kMaxBacklog = 16 << 20;
  static constexpr size_t kSpareBuffers = 16;

  BodyHasher();
  ~BodyHasher();
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<std::shared_ptr<Job>, std::string>> queue_;
  std::vector<std::string> spare_;  // hashed chunks' buffers, kept for the next ones
  size_t backlog_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace engine
