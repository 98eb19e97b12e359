#pragma once
// How a session connects, and the fixed texts a closed session gives as its reason.
#include <cstddef>
#include <string>

namespace net {

struct ConnectOptions {
  double timeout = 10;                  // seconds for the connection (and the TLS handshake) to open
  size_t maxMessage = 4 * 1024 * 1024;  // largest message, in and out, in bytes
  bool tls = false;                     // TLS, the server's certificate checked
  std::string caFile;                   // with tls: trust these certificates (PEM) instead of the system's
  bool noDelay = true;                  // send small messages at once (no Nagle delay)
  double idleTimeout = 0;               // seconds without a byte from the server that close it; 0: never
};

// Largest maxMessage a script may ask for: one message never holds more memory than this.
inline constexpr size_t kMaxMessageCeiling = 256 * 1024 * 1024;

namespace reason {
inline constexpr const char* kRefused = "refused";
inline constexpr const char* kTimedOut = "timed out";
inline constexpr const char* kClosedByServer = "closed by the server";
// "message of N bytes is over the limit" is built by OverLimit.
std::string OverLimit(unsigned long long bytes);
}  // namespace reason

}  // namespace net
