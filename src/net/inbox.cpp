#include "net/inbox.h"

#include <iterator>

namespace net {

void Inbox::Push(NetEvent&& e) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(e));
  }
  cv_.notify_one();
}

void Inbox::PushAll(std::vector<NetEvent>& batch) {
  if (batch.empty()) return;
  {
    std::lock_guard lock(mutex_);
    queue_.insert(queue_.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
  }
  batch.clear();
  cv_.notify_one();
}

bool Inbox::TakeAll(std::deque<NetEvent>& out) {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return false;
  if (out.empty())
    out.swap(queue_);
  else {
    out.insert(out.end(), std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
  }
  return true;
}

bool Inbox::Wait(std::chrono::steady_clock::duration timeout) {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, timeout, [this] { return !queue_.empty(); });
}

}  // namespace net
