#pragma once
// Hashes download bodies beside the transfer thread: chunks are handed over as they are
// written, so the digest is ready moments after the last byte and a large update costs the
// slower of receiving and hashing, not their sum. One thread for every transfer; the
// backlog is bounded, so a hasher that falls behind slows the transfer rather than growing
// memory. The two threads hand work over in batches (the hasher is woken for a megabyte, the
// transfer thread for half the backlog): woken for every chunk, they took turns on one core
// and hashed at two thirds of its speed. What is left below a megabyte when a digest is
// wanted is hashed by the thread that wants it, as handing it over costs two wake-ups.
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
  static constexpr size_t kRoomAgain = kMaxBacklog / 2;  // a full backlog takes chunks again from here
  static constexpr size_t kWakeAt = 1 << 20;             // what an idle hasher is woken for
  static constexpr size_t kSpareBuffers = 16;

  BodyHasher();
  ~BodyHasher();
  void Run();

  // Until the job's chunks are hashed: here when the hasher is idle, else by the hasher.
  void WaitHashed(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Job>& job);
  // Hashes one chunk taken from the queue outside the lock, then counts it done.
  void Hash(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Job>& job, std::string bytes);

  std::mutex mutex_;
  std::condition_variable work_;  // the hasher waits on it
  std::condition_variable done_;  // Add waits on it for room, Wait and Finish for their job
  std::deque<std::pair<std::shared_ptr<Job>, std::string>> queue_;
  std::vector<std::string> spare_;  // hashed chunks' buffers, kept for the next ones
  size_t backlog_ = 0;              // bytes added and not yet hashed (the bound)
  // Of those, the bytes still in the queue: what wakes the hasher. Not the backlog, which also
  // counts chunks a waiting thread took to hash itself: woken for those, the hasher would find
  // nothing queued and spin, never letting go of the lock they need to finish.
  size_t queued_ = 0;
  bool full_ = false;       // the backlog filled up: Add waits until it is down to kRoomAgain
  bool idle_ = false;       // the hasher waits for work: nothing queued is being hashed
  size_t doneWaiters_ = 0;  // threads waiting on done_
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace engine
