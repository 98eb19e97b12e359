#pragma once
// The hand-over of network events to the main thread: the network thread appends whole
// batches (one lock per read, not per message), the main thread takes everything at once.
//
// A main thread that waits sleeps in poll, on a wake-up descriptor beside whatever else it
// waits for (its sessions' sockets, which it then reads itself). The network thread writes to
// the descriptor only while someone sleeps there, so a frame that never waits costs it nothing.
#include <poll.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <vector>

#include "net/net_event.h"

namespace net {

class Inbox {
 public:
  Inbox();
  ~Inbox();
  Inbox(const Inbox&) = delete;
  Inbox& operator=(const Inbox&) = delete;

  void Push(NetEvent&& e);
  void PushAll(std::vector<NetEvent>& batch);  // leaves `batch` empty
  // Appends everything waiting to `out`; false when nothing was waiting.
  bool TakeAll(std::deque<NetEvent>& out);
  // Sleeps until something waits here, one of `also` has what it asks for (its revents say
  // which), or the time is up. True when something waits here.
  bool Wait(std::chrono::steady_clock::duration timeout, std::vector<pollfd>& also);
  size_t size();

 private:
  void Wake();

  std::mutex mutex_;
  std::deque<NetEvent> queue_;
  std::atomic<size_t> size_{0};  // queue_.size(), readable without the lock
  std::atomic<bool> sleeping_{false};
  int wakeFd_ = -1;
};

}  // namespace net
