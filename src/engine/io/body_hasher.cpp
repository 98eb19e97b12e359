#include "engine/io/body_hasher.h"

#include <exception>

namespace engine {

BodyHasher& BodyHasher::Instance() {
  static BodyHasher hasher;
  return hasher;
}

BodyHasher::BodyHasher() {
  thread_ = std::thread([this] { Run(); });
}

BodyHasher::~BodyHasher() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BodyHasher::Add(const std::shared_ptr<Job>& job, const char* data, size_t n) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return backlog_ < kMaxBacklog; });
  // Buffers go round: a fresh allocation per chunk costs the kernel fresh pages each time.
  std::string bytes;
  if (!spare_.empty()) {
    bytes = std::move(spare_.back());
    spare_.pop_back();
  }
  bytes.assign(data, n);
  queue_.emplace_back(job, std::move(bytes));
  backlog_ += n;
  job->pending += 1;
  lock.unlock();
  changed_.notify_all();
}

void BodyHasher::Wait(const std::shared_ptr<Job>& job) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return job->pending == 0; });
}

std::string BodyHasher::Finish(const std::shared_ptr<Job>& job) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return job->pending == 0; });
  if (job->failed) return {};
  try {
    return job->md5.Finish();
  } catch (const std::exception&) {
    return {};
  }
}

void BodyHasher::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and nothing is left that a Finish waits for
    auto [job, bytes] = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    bool ok = true;
    try {
      job->md5.Update(bytes.data(), bytes.size());
    } catch (const std::exception&) {
      ok = false;
    }
    lock.lock();
    if (!ok) job->failed = true;
    job->pending -= 1;
    backlog_ -= bytes.size();
    if (spare_.size() < kSpareBuffers) spare_.push_back(std::move(bytes));
    changed_.notify_all();
  }
}

}  // namespace engine
