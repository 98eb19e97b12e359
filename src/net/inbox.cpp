#include "net/inbox.h"

#include <algorithm>
#include <iterator>

namespace net {

void Inbox::Push(NetEvent&& e) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(e));
    size_ = queue_.size();
  }
  cv_.notify_one();
}

void Inbox::PushAll(std::vector<NetEvent>& batch) {
  if (batch.empty()) return;
  {
    std::lock_guard lock(mutex_);
    queue_.insert(queue_.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    size_ = queue_.size();
  }
  batch.clear();
  cv_.notify_one();
}

bool Inbox::TakeAll(std::deque<NetEvent>& out) {
  if (size_.load(std::memory_order_acquire) == 0) return false;  // the common frame: nothing came
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return false;
  if (out.empty())
    out.swap(queue_);
  else {
    out.insert(out.end(), std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
  }
  size_ = 0;
  return true;
}

bool Inbox::Wait(std::chrono::steady_clock::duration timeout) {
  const auto spinUntil = std::chrono::steady_clock::now() +
                         std::min<std::chrono::steady_clock::duration>(timeout, std::chrono::microseconds(50));
  while (std::chrono::steady_clock::now() < spinUntil)
    if (size_.load(std::memory_order_acquire) > 0) return true;
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, timeout, [this] { return !queue_.empty(); });
}

size_t Inbox::size() { return size_.load(std::memory_order_acquire); }

}  // namespace net
