#include "serve/guarded_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <openssl/err.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/log.h"

namespace serve {

namespace {

using Time = engine::SteadyClock::Duration;  // on the limits' clock

Time After(const engine::SteadyClock& clock, int seconds) { return clock.Now() + std::chrono::seconds(seconds); }

// Waits are cut into slices so that a stopping server is noticed at once.
constexpr int kSliceMs = 100;

// Starts a worker only when every existing one is busy, up to a maximum; connections beyond
// that wait in the queue.
class ElasticPool : public httplib::TaskQueue {
 public:
  explicit ElasticPool(size_t maxWorkers) : max_(std::max<size_t>(1, maxWorkers)) {}
  ~ElasticPool() override { shutdown(); }

  void enqueue(std::function<void()> fn) override {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(fn));
    if (jobs_.size() > idle_ && workers_.size() < max_) workers_.emplace_back([this] { Work(); });
    ready_.notify_one();
  }

  void shutdown() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : workers_) {
      if (t.joinable()) t.join();
    }
  }

 private:
  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      ++idle_;
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      --idle_;
      if (jobs_.empty()) return;  // stopping, and nothing left to serve
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }

  const size_t max_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> workers_;
  size_t idle_ = 0;
  bool stopping_ = false;
};

void Address(const sockaddr_storage& a, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  port = 0;
  if (a.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (a.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

void PeerAddress(int sock, std::string& ip, int& port) {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  if (::getpeername(sock, reinterpret_cast<sockaddr*>(&a), &len) == 0) Address(a, ip, port);
}

// Polls for `events` until `deadline` of `clock`; false when it passed or the socket failed.
// A slice at most at a time, so the deadline is met on a clock that a test moves by hand too.
bool PollUntil(int sock, short events, const engine::SteadyClock& clock, Time deadline,
               const std::function<bool()>& stopped) {
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock.Now()).count();
    if (left <= 0 || stopped()) return false;
    pollfd p{sock, events, 0};
    int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, kSliceMs)));
    if (n > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
    if (n < 0 && errno != EINTR) return false;
  }
}

// OpenSSL's reason for the last failure of this thread (its queue emptied).
std::string TlsReason() {
  const unsigned long code = ERR_peek_last_error();
  ERR_clear_error();
  if (code == 0) return "no reason given";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

void SetSocketTimeout(int sock, int option, int seconds) {
  timeval tv{seconds, 0};
  ::setsockopt(sock, SOL_SOCKET, option, &tv, sizeof tv);
}

}  // namespace

// One connection's socket as the library reads and writes it: reads are buffered (the
// library reads the request head a byte at a time) and bound by the request's deadline.
class ConnectionStream : public httplib::Stream {
 public:
  // `ssl`: the connection's TLS session, or null for plain HTTP.
  ConnectionStream(int sock, SSL* ssl, const ConnectionLimits& limits, std::function<bool()> stopped)
      : sock_(sock), ssl_(ssl), limits_(limits), stopped_(std::move(stopped)) {}

  void StartRequest() { deadline_ = After(*limits_.clock, limits_.requestSeconds); }
  bool HasBuffered() const { return begin_ < end_ || (ssl_ && SSL_pending(ssl_) > 0); }
  // The request did not arrive in time (the library then answers 400 and would keep going).
  bool TimedOut() const { return timedOut_; }

  bool is_readable() const override {
    return HasBuffered() || PollUntil(sock_, POLLIN, *limits_.clock, deadline_, stopped_);
  }
  bool is_writable() const override {
    return PollUntil(sock_, POLLOUT, *limits_.clock, After(*limits_.clock, limits_.writeSeconds), stopped_);
  }

  ssize_t read(char* ptr, size_t size) override {
    if (!HasBuffered()) {
      if (!is_readable()) {
        timedOut_ = true;
        return -1;
      }
      ssize_t n = Receive();
      if (n <= 0) return n;
      begin_ = 0;
      end_ = static_cast<size_t>(n);
    }
    size_t n = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_ + begin_, n);
    begin_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    if (!ssl_) return ::send(sock_, ptr, size, MSG_NOSIGNAL);
    const int n = SSL_write(ssl_, ptr, static_cast<int>(std::min<size_t>(size, INT32_MAX)));
    return n > 0 ? n : -1;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { PeerAddress(sock_, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&a), &len) == 0) Address(a, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  // Plain bytes into the buffer. A TLS record that arrives only in part blocks for at most
  // the socket's receive timeout (set for TLS connections), then counts as timed out.
  ssize_t Receive() {
    if (!ssl_) return ::recv(sock_, buffer_, sizeof buffer_, 0);
    const int n = SSL_read(ssl_, buffer_, sizeof buffer_);
    if (n > 0) return n;
    const int why = SSL_get_error(ssl_, n);
    ERR_clear_error();
    if (why == SSL_ERROR_ZERO_RETURN) return 0;
    if (why == SSL_ERROR_WANT_READ || why == SSL_ERROR_WANT_WRITE) timedOut_ = true;
    return -1;
  }

  int sock_;
  SSL* ssl_;
  const ConnectionLimits& limits_;
  std::function<bool()> stopped_;
  Time deadline_ = limits_.clock->Now();
  char buffer_[4096];
  size_t begin_ = 0, end_ = 0;
  bool timedOut_ = false;
};

GuardedHttpServer::GuardedHttpServer(ConnectionLimits limits) : limits_(limits) {
  if (!limits_.clock) limits_.clock = engine::SteadyClock::Real().get();  // the process's, never freed
  const size_t workers = limits_.maxWorkers;
  new_task_queue = [workers] { return new ElasticPool(workers); };
}

void GuardedHttpServer::WidenBacklog() {
  socket_t sock = svr_sock_;
  if (sock != INVALID_SOCKET) ::listen(sock, limits_.backlog);
}

void GuardedHttpServer::EnableTls(const std::string& certFile, const std::string& keyFile) {
  ERR_clear_error();
  std::shared_ptr<SSL_CTX> ctx(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
  if (!ctx) throw std::runtime_error("cannot set up TLS: " + TlsReason());
  SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
  if (SSL_CTX_use_certificate_chain_file(ctx.get(), certFile.c_str()) != 1)
    throw std::runtime_error("cannot use the TLS certificate " + certFile + ": " + TlsReason());
  if (SSL_CTX_use_PrivateKey_file(ctx.get(), keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
    throw std::runtime_error("cannot use the TLS key " + keyFile + ": " + TlsReason());
  if (SSL_CTX_check_private_key(ctx.get()) != 1)
    throw std::runtime_error("the TLS key " + keyFile + " does not belong to the certificate " + certFile);
  tls_ = std::move(ctx);
}

SSL* GuardedHttpServer::AcceptTls(socket_t sock, const std::string& client) const {
  // Blocking reads and writes of the session end after the connection's limits, so a client
  // that stops halfway through the handshake or a record cannot hold its worker.
  SetSocketTimeout(sock, SO_RCVTIMEO, limits_.requestSeconds);
  SetSocketTimeout(sock, SO_SNDTIMEO, limits_.writeSeconds);
  SSL* ssl = SSL_new(tls_.get());
  if (ssl && SSL_set_fd(ssl, sock) == 1 && SSL_accept(ssl) == 1) return ssl;
  engine::Log::Warningf("serve: TLS handshake with {} failed: {}", client, TlsReason());
  SSL_free(ssl);
  return nullptr;
}

bool GuardedHttpServer::Admit(const std::string& client) {
  std::lock_guard<std::mutex> lock(clientsMutex_);
  size_t& open = clients_[client];
  if (open >= limits_.maxConnectionsPerClient) {
    if (open == 0) clients_.erase(client);
    return false;
  }
  ++open;
  return true;
}

void GuardedHttpServer::Leave(const std::string& client) {
  std::lock_guard<std::mutex> lock(clientsMutex_);
  auto it = clients_.find(client);
  if (it != clients_.end() && --it->second == 0) clients_.erase(it);
}

bool GuardedHttpServer::WaitForRequest(socket_t sock, const ConnectionStream& stream) const {
  if (stream.HasBuffered()) return true;  // a pipelined request is already here
  return PollUntil(sock, POLLIN, *limits_.clock, After(*limits_.clock, limits_.idleSeconds),
                   [this] { return svr_sock_ == INVALID_SOCKET; });
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock) {
  std::string client;
  int clientPort = 0;
  PeerAddress(sock, client, clientPort);
  bool ok = true;
  if (!Admit(client)) {
    engine::Log::Warningf("serve: refused a connection from {}: it already holds {} connections", client,
                          limits_.maxConnectionsPerClient);
    static constexpr char kBusy[] =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    (void)!::send(sock, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL);
    ok = false;
  } else if (SSL* ssl = tls_ ? AcceptTls(sock, client) : nullptr; tls_ && !ssl) {
    ok = false;
    Leave(client);
  } else {
    ConnectionStream stream(sock, ssl, limits_, [this] { return svr_sock_ == INVALID_SOCKET; });
    for (size_t served = 0; served < keep_alive_max_count_ && WaitForRequest(sock, stream); ++served) {
      stream.StartRequest();
      bool closed = false;
      ok = process_request(stream, served + 1 == keep_alive_max_count_, closed,
                           [](httplib::Request& req) { req.ranges.clear(); });
      if (!ok || closed || stream.TimedOut()) break;
    }
    if (ssl) {
      SSL_shutdown(ssl);
      SSL_free(ssl);
    }
    Leave(client);
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace serve
