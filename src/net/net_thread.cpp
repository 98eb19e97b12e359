#include "net/net_thread.h"

#include <mutex>

#include "engine/core/log.h"

namespace net {

std::shared_ptr<NetThread> NetThread::Acquire() {
  static std::mutex mutex;
  static std::weak_ptr<NetThread> current;
  std::lock_guard lock(mutex);
  if (auto t = current.lock()) return t;
  std::shared_ptr<NetThread> t(new NetThread());
  current = t;
  return t;
}

NetThread::NetThread() : guard_(asio::make_work_guard(context_)) {
  thread_ = std::thread([this] { Run(); });
}

NetThread::~NetThread() {
  guard_.reset();
  context_.stop();
  if (thread_.joinable()) thread_.join();
}

// Handlers report through error codes; whatever still throws (memory running out) is logged
// and the loop goes on, so no exception leaves the thread and no session is left hanging.
void NetThread::Run() {
  for (;;) {
    try {
      context_.run();
      return;
    } catch (const std::exception& e) {
      engine::Log::Errorf("tdr: the network thread caught an error and goes on: {}", e.what());
    } catch (...) {
      engine::Log::Error("tdr: the network thread caught an unknown error and goes on");
    }
  }
}

}  // namespace net
