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
  work_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BodyHasher::Add(const std::shared_ptr<Job>& job, const char* data, size_t n) {
  std::unique_lock lock(mutex_);
  if (full_) {
    ++doneWaiters_;
    done_.wait(lock, [&] { return !full_; });
    --doneWaiters_;
  }
  // Buffers go round: a fresh allocation per chunk costs the kernel fresh pages each time.
  std::string bytes;
  if (!spare_.empty()) {
    bytes = std::move(spare_.back());
    spare_.pop_back();
  }
  // Copied outside the lock, which the hasher takes between chunks.
  lock.unlock();
  bytes.assign(data, n);
  lock.lock();
  queue_.emplace_back(job, std::move(bytes));
  backlog_ += n;
  queued_ += n;
  job->pending += 1;
  if (backlog_ >= kMaxBacklog) full_ = true;
  const bool wake = idle_ && queued_ >= kWakeAt;
  lock.unlock();
  if (wake) work_.notify_one();
}

void BodyHasher::WaitHashed(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Job>& job) {
  if (job->pending == 0) return;
  if (idle_) {
    // None of the job's chunks is being hashed, and no more come (its owner is here): they are
    // all taken out at once, so the hasher, woken meanwhile for others, cannot reorder them.
    std::vector<std::string> mine;
    for (auto it = queue_.begin(); it != queue_.end();) {
      if (it->first == job) {
        queued_ -= it->second.size();
        mine.push_back(std::move(it->second));
        it = queue_.erase(it);
      } else {
        ++it;
      }
    }
    for (std::string& bytes : mine) Hash(lock, job, std::move(bytes));
    return;
  }
  ++doneWaiters_;
  done_.wait(lock, [&] { return job->pending == 0; });
  --doneWaiters_;
}

void BodyHasher::Wait(const std::shared_ptr<Job>& job) {
  std::unique_lock lock(mutex_);
  WaitHashed(lock, job);
}

std::string BodyHasher::Finish(const std::shared_ptr<Job>& job) {
  std::unique_lock lock(mutex_);
  WaitHashed(lock, job);
  if (job->failed) return {};
  try {
    return job->md5.Finish();
  } catch (const std::exception&) {
    return {};
  }
}

void BodyHasher::Hash(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Job>& job, std::string bytes) {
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
  bool wake = job->pending == 0;  // its digest may be what someone waits for
  if (full_ && backlog_ <= kRoomAgain) {
    full_ = false;
    wake = true;
  }
  if (wake && doneWaiters_ > 0) done_.notify_all();
}

void BodyHasher::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    idle_ = true;
    work_.wait(lock, [&] { return stop_ || queued_ >= kWakeAt; });
    idle_ = false;
    // Stopping: what is left has no Finish waiting for it (those hold the hasher alive).
    if (queue_.empty() && stop_) return;
    while (!queue_.empty()) {
      auto [job, bytes] = std::move(queue_.front());
      queue_.pop_front();
      queued_ -= bytes.size();
      Hash(lock, job, std::move(bytes));
    }
  }
}

}  // namespace engine
