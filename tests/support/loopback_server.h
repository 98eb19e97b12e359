#pragma once
// A real HTTP server on 127.0.0.1 with a free port, running on its own thread for one test.
// Register handlers on server() before Start().
#include <httplib.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

namespace testing_support {

class LoopbackServer {
 public:
  // Connections are kept (as a content server would) but idle ones close after a second, so
  // stopping the server does not wait long for clients that keep theirs open.
  LoopbackServer() {
    server_.set_keep_alive_max_count(100000);
    server_.set_keep_alive_timeout(1);
    // Headers and body go out in separate writes; without this each small reply waits for
    // the client's delayed ACK.
    server_.set_tcp_nodelay(true);
  }
  ~LoopbackServer() { Stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& server() { return server_; }

  void Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  void Stop() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }
  int port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace testing_support
