#pragma once
// The network thread: one asio io_context run on one thread for every session of the process.
// Shared by whoever holds it; the thread starts with the first holder and is stopped and
// joined when the last one lets go (never from the thread itself: connections do not hold it).
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <memory>
#include <thread>

namespace net {

class NetThread {
 public:
  static std::shared_ptr<NetThread> Acquire();
  ~NetThread();
  NetThread(const NetThread&) = delete;
  NetThread& operator=(const NetThread&) = delete;

  asio::io_context& context() { return context_; }
  bool OnThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  NetThread();
  void Run();

  asio::io_context context_{1};
  asio::executor_work_guard<asio::io_context::executor_type> guard_;
  std::thread thread_;
};

}  // namespace net
