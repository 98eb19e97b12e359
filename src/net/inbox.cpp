#include "net/inbox.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

namespace net {

Inbox::Inbox() : wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (wakeFd_ < 0) throw std::runtime_error(std::string("cannot make a wake-up descriptor: ") + std::strerror(errno));
}

Inbox::~Inbox() { ::close(wakeFd_); }

void Inbox::Push(NetEvent&& e) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(e));
    size_ = queue_.size();
  }
  Wake();
}

void Inbox::PushAll(std::vector<NetEvent>& batch) {
  if (batch.empty()) return;
  {
    std::lock_guard lock(mutex_);
    queue_.insert(queue_.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    size_ = queue_.size();
  }
  batch.clear();
  Wake();
}

// size_ was stored before sleeping_ is read, and Wait stores sleeping_ before it reads size_:
// one of the two sees the other, so a sleeper is never left with an event it did not see.
void Inbox::Wake() {
  if (!sleeping_.exchange(false)) return;
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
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

bool Inbox::Wait(std::chrono::steady_clock::duration timeout, std::vector<pollfd>& also) {
  for (pollfd& p : also) p.revents = 0;
  also.push_back(pollfd{wakeFd_, POLLIN, 0});
  sleeping_ = true;
  if (size_.load() > 0) timeout = timeout.zero();  // only a look at `also`
  if (timeout > timeout.zero() || also.size() > 1) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(timeout).count();
    timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    ::ppoll(also.data(), also.size(), &ts, nullptr);
  }
  sleeping_ = false;
  if (also.back().revents & POLLIN) {
    uint64_t count;
    [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
  }
  also.pop_back();
  return size_.load() > 0;
}

size_t Inbox::size() { return size_.load(std::memory_order_acquire); }

}  // namespace net
