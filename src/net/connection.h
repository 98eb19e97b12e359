#pragma once
// One session's socket, lived on the network thread: resolve, connect (and TLS handshake)
// within the timeout, then read messages into the inbox and write what Send queued. Send and
// Close may be called from any thread; everything else runs on the network thread.
//
// Inbound flow control: undelivered bytes of a session are counted, and past a high-water mark
// the connection stops reading until the main thread has taken them (the server then waits on
// TCP), so a flood costs bounded memory. Outbound: Send appends to one buffer; a server that
// does not read closes the session once that buffer passes its limit.
#include <asio/ip/tcp.hpp>
#include <asio/ssl/context.hpp>
#include <asio/ssl/stream.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "net/connect_options.h"
#include "net/frame_reader.h"
#include "net/inbox.h"

namespace net {

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(asio::io_context& io, uint64_t id, std::string host, uint16_t port, ConnectOptions options,
             std::shared_ptr<Inbox> inbox);
  ~Connection();

  // Starts resolving and connecting (posted to the network thread).
  void Start();
  // Queues one message (framed here). False when the session is over, or its outbound
  // buffer overflowed (the session then closes with the reason).
  bool Send(std::string_view payload);
  // Ends the session without an event: the caller knows (a script's Close, a collected
  // session, shutting down). `why` goes to the log.
  void Close(std::string why);
  // The main thread took `bytes` (kEventOverhead included) of this session's messages.
  void Consumed(size_t bytes);

  uint64_t id() const { return id_; }
  const std::string& peer() const { return peer_; }
  size_t maxMessage() const { return options_.maxMessage; }

  // Undelivered inbound bytes past which reading pauses, and where it resumes.
  static constexpr int64_t kHighWater = 8 * 1024 * 1024;
  static constexpr int64_t kLowWater = kHighWater / 2;

 private:
  using Tcp = asio::ip::tcp;
  using TlsStream = asio::ssl::stream<Tcp::socket>;

  void Resolve();
  void OnResolved(const asio::error_code& ec, const Tcp::resolver::results_type& results);
  void OnConnected(const asio::error_code& ec);
  void StartTls();
  void Opened();
  void ReadSome();
  void OnRead(const asio::error_code& ec, size_t n);
  void ResumeIfDrained();
  void WriteQueued();
  void ArmIdleTimer();
  // Ends the session (network thread). `notify`: tell the main thread with `reason`;
  // `detail` goes to the log beside it.
  void Finish(const std::string& reason, const std::string& detail, bool notify);
  std::string ReasonFor(const asio::error_code& ec) const;
  bool TryDirectSend(const char* header, std::string_view payload);  // writeMutex_ held

  asio::io_context& io_;
  const uint64_t id_;
  const std::string host_;
  const uint16_t port_;
  const std::string peer_;  // "host:port", for the log
  const ConnectOptions options_;
  std::shared_ptr<Inbox> inbox_;

  Tcp::resolver resolver_;
  Tcp::socket socket_;
  std::unique_ptr<asio::ssl::context> tlsContext_;
  std::unique_ptr<TlsStream> tls_;
  std::string verifyFailure_;  // why the certificate was refused, from the verify callback
  asio::steady_timer connectTimer_;
  asio::steady_timer idleTimer_;
  bool finished_ = false;  // network thread's view
  FrameReader reader_;
  std::unique_ptr<char[]> readBuffer_;

  std::atomic<int64_t> undelivered_{0};
  std::atomic<bool> readPaused_{false};

  // Outbound, shared with the threads that call Send.
  std::mutex writeMutex_;
  bool open_ = false;     // connected (and handshaken): bytes may go out
  bool closed_ = false;   // no more sending
  bool writing_ = false;  // a write is under way on the network thread
  std::string pending_;   // framed messages waiting to go out
  std::string inflight_;  // what the running write sends (network thread)
};

}  // namespace net
