#pragma once
// A small content server for development: serves the files of a server tree (as `cove pack`
// writes it) over HTTP, so the shell can be run and tested against real HTTP.
//
// Files only: directories are not listed; request paths are normalised and refused when they
// would leave the root (also through symbolic links). One access-log line per request goes
// to the engine log: "<method> <path> <status> <bytes>". GET and HEAD answer a single byte
// range ("Range: bytes=...") with 206, a range past the end with 416; several ranges get
// the whole file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "serve/guarded_http_server.h"

namespace serve {

struct DevServerOptions {
  std::filesystem::path root;
  std::string host = "127.0.0.1";
  int port = 0;  // 0: any free port
  bool accessLog = true;
  ConnectionLimits limits{};  // workers, timeouts, connections per client
  // Both set: serve over TLS with this certificate chain and key (PEM files).
  std::filesystem::path tlsCert{}, tlsKey{};
};

class DevServer {
 public:
  explicit DevServer(DevServerOptions options);
  ~DevServer();  // stops
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // Binds and starts serving on background threads; returns the bound port.
  // Throws std::runtime_error when the root is not a directory, the TLS files cannot be used
  // or the port cannot be bound.
  int Start();
  void Stop();
  bool IsRunning() const;

  int Port() const;
  // "http://<host>:<port>/" ("https://" over TLS)
  std::string BaseUrl() const;
  uint64_t RequestCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// `cove serve`: serves until SIGINT or SIGTERM, then stops and logs how many requests it
// answered. `serving` is called once the server listens. Throws as DevServer::Start does.
// The stop signals are taken on the calling thread: blocked before the server's threads
// start, so they inherit the mask and the signal reaches this thread.
void ServeUntilStopSignal(const DevServerOptions& options, const std::function<void(const DevServer&)>& serving);

}  // namespace serve
