#pragma once
// The HTTP server under `cove serve`. The library's own connection loop holds a worker for the
// whole life of a kept-alive connection and times reads one at a time, so a handful of idle
// or trickling clients starve everyone else. Here each connection is handled with limits a
// development server needs under a browser's and a test's habits:
//   - workers are started as connections need them, up to `maxWorkers`;
//   - a kept-alive connection that stays idle for `idleSeconds` is closed;
//   - a request's line and headers must arrive whole within `requestSeconds`;
//   - one client address holds at most `maxConnectionsPerClient` connections; more are
//     answered 503 and closed.
// With EnableTls every connection speaks TLS first (the handshake within `requestSeconds`).
// Range headers are left to the handlers (the "Range" header is there, `Request::ranges` is
// empty): the library's own range code answers a range past the end with a bogus length.
#include <httplib.h>
#include <openssl/ssl.h>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/steady_clock.h"

namespace serve {

struct ConnectionLimits {
  size_t maxWorkers = 512;
  size_t maxConnectionsPerClient = 256;
  int backlog = 1024;
  int idleSeconds = 2;
  int requestSeconds = 2;
  int writeSeconds = 5;
  // The clock the idle, request and write limits are measured on (null: the real one; a
  // test's own, moved by hand, must outlive the server). A TLS handshake's blocking reads
  // keep the kernel's real seconds.
  const engine::SteadyClock* clock = nullptr;
};

class ConnectionStream;

class GuardedHttpServer : public httplib::Server {
 public:
  explicit GuardedHttpServer(ConnectionLimits limits);

  // Call after binding: the library listens with a backlog of 5, so a burst of connections
  // (a browser's, a test's) loses SYNs and waits a second per retransmission.
  void WidenBacklog();
  // Serves TLS with a certificate chain and its private key (PEM files). Call before
  // listening. Throws std::runtime_error naming the file and OpenSSL's reason.
  void EnableTls(const std::string& certFile, const std::string& keyFile);
  bool IsTls() const { return tls_ != nullptr; }

 private:
  bool process_and_close_socket(socket_t sock) override;
  bool Admit(const std::string& client);
  void Leave(const std::string& client);
  bool WaitForRequest(socket_t sock, const ConnectionStream& stream) const;

  // The TLS handshake of a new connection; null (the cause logged) when it fails.
  SSL* AcceptTls(socket_t sock, const std::string& client) const;

  ConnectionLimits limits_;
  std::shared_ptr<SSL_CTX> tls_;
  std::mutex clientsMutex_;
  std::map<std::string, size_t> clients_;  // open connections per client address
};

}  // namespace serve
