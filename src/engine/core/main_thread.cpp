/*
 * Collects functions under a mutex and runs them as one batch on whichever thread calls Drain.
 */
#include "engine/core/main_thread.h"

#include "engine/core/log.h"

#include <mutex>
#include <thread>
#include <vector>

namespace engine::MainThread {

namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_queue;
// Starts as the thread that initialises this variable, until SetMainThread replaces it.
std::thread::id g_mainId = std::this_thread::get_id();
}  // namespace

void Post(std::function<void()> fn) {
  std::lock_guard lock(g_mutex);
  g_queue.push_back(std::move(fn));
}

void Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(g_mutex);
    // Swapping under the lock and running without it lets posted work call Post without deadlock,
    // and other threads need not wait for the batch to finish.
    batch.swap(g_queue);
  }
  for (auto& fn : batch) {
    // Work handed over from another thread that throws is reported; the rest still runs.
    try {
      fn();
    } catch (const std::exception& e) {
      Log::Errorf("Work posted to the main thread failed: {}", e.what());
    } catch (...) {
      Log::Error("Work posted to the main thread failed with an unknown error");
    }
  }
}

void Clear() {
  std::lock_guard lock(g_mutex);
  g_queue.clear();
}

bool IsMainThread() { return std::this_thread::get_id() == g_mainId; }
void SetMainThread() { g_mainId = std::this_thread::get_id(); }

}  // namespace engine::MainThread
