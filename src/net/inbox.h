#pragma once
// The hand-over of network events to the main thread: the network thread appends whole
// batches (one lock per read, not per message), the main thread takes everything at once.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "net/net_event.h"

namespace net {

class Inbox {
 public:
  void Push(NetEvent&& e);
  void PushAll(std::vector<NetEvent>& batch);  // leaves `batch` empty
  // Appends everything waiting to `out`; false when nothing was waiting.
  bool TakeAll(std::deque<NetEvent>& out);
  // Blocks until something waits or the time is up; true when something waits. It spins
  // for a few microseconds first: a reply that is on its way comes sooner than a sleeping
  // thread wakes.
  bool Wait(std::chrono::steady_clock::duration timeout);
  size_t size();

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<NetEvent> queue_;
  std::atomic<size_t> size_{0};  // queue_.size(), readable without the lock
};

}  // namespace net
