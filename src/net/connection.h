#pragma once
// One session's socket, lived on the network thread: resolve, connect (and TLS handshake)
// within the timeout, then read messages into the inbox and write what Send queued. Send and
// Close may be called from any thread; everything else runs on the network thread but for
// the main thread's side of Hub::Wait (BeginWait, EndWait).
//
// Inbound flow control: undelivered bytes of a session are counted, and past a high-water mark
// the connection stops reading until the main thread has taken them (the server then waits on
// TCP), so a flood costs bounded memory. Outbound: Send appends to one buffer; a server that
// does not read closes the session once that buffer passes its limit.
//
// A plain socket is also used by the main thread directly, so that a message and its answer
// cost no hand-over between threads: Send writes at once when nothing is queued, and a main
// thread waiting for messages (Hub::Wait) reads what came itself. While it waits, the network
// thread stops watching the socket, so an answer wakes one thread, not two; it watches again
// once the main thread has not waited for kHandBack. Neither thread ever blocks on the other:
// what the socket will not take, and reading while the network thread reads, are left to the
// network thread.
#include <asio/ip/tcp.hpp>
#include <asio/ssl/context.hpp>
#include <asio/ssl/stream.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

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

  // A main thread about to wait for messages: the socket to wait on as well (-1: none, the
  // network thread alone reads this session now). Every BeginWait that gave a socket is
  // followed by EndWait, saying whether the socket was readable: the main thread then reads
  // once itself, unless the network thread is reading or the session is over its high-water mark.
  int BeginWait();
  void EndWait(bool readable);

  uint64_t id() const { return id_; }
  const std::string& peer() const { return peer_; }
  size_t maxMessage() const { return options_.maxMessage; }

  // Undelivered inbound bytes past which reading pauses, and where it resumes.
  static constexpr int64_t kHighWater = 8 * 1024 * 1024;
  static constexpr int64_t kLowWater = kHighWater / 2;
  // How long after the main thread's last wait the network thread watches the socket again.
  static constexpr std::chrono::milliseconds kHandBack{2};

 private:
  using Tcp = asio::ip::tcp;
  using TlsStream = asio::ssl::stream<Tcp::socket>;
  using Clock = std::chrono::steady_clock;
  static constexpr size_t kReadBufferBytes = 64 * 1024;
  static Clock::duration Seconds(double s);

  // Connecting (connection.cpp).
  void Resolve();
  void OnResolved(const asio::error_code& ec, const Tcp::resolver::results_type& results);
  void OnConnected(const asio::error_code& ec);
  void StartTls();
  void Opened();
  // Writing (connection.cpp).
  bool TryDirectSend(const char* header, std::string_view payload);  // writeMutex_ held
  void WriteQueued();
  // Ends the session (network thread). `notify`: tell the main thread with `reason`;
  // `detail` goes to the log beside it.
  void Finish(const std::string& reason, const std::string& detail, bool notify);
  void CloseSocket();
  std::string ReasonFor(const asio::error_code& ec) const;

  // Reading (connection_read.cpp).
  void ReadSome();
  void ReadPlain();
  void WaitReadable();
  void OnTlsRead(const asio::error_code& ec, size_t n);
  // Reads the socket (readMutex_ held) until it is drained, `once` read was made or the
  // high-water mark is reached. An error ends reading: asio's eof, message_size for a message
  // over the limit, or the system's.
  asio::error_code ReadLocked(bool once);
  // Frames `n` bytes of readBuffer_ and hands the messages over (readMutex_ held); false when
  // a message is over the limit.
  bool Take(size_t n);
  void EndReading(const asio::error_code& ec);  // the error that ended reading closes the session
  // After a read: pauses reading while the main thread is behind; true when it paused.
  bool PauseIfBehind();
  void ResumeIfDrained();
  // The network thread stops watching the socket for a waiting main thread, and takes it back.
  void Unwatch();
  void Watch();
  void ArmHandBack();
  void ArmIdleTimer(Clock::duration after);

  asio::io_context& io_;
  const uint64_t id_;
  const std::string host_;
  const uint16_t port_;
  const std::string peer_;  // "host:port", for the log
  const ConnectOptions options_;
  std::shared_ptr<Inbox> inbox_;

  Tcp::resolver resolver_;
  Tcp::socket socket_;  // holds the open plain socket only while watched_
  std::unique_ptr<asio::ssl::context> tlsContext_;
  std::unique_ptr<TlsStream> tls_;
  std::string verifyFailure_;  // why the certificate was refused, from the verify callback
  asio::steady_timer connectTimer_;
  asio::steady_timer idleTimer_;
  asio::steady_timer handBackTimer_;
  bool finished_ = false;  // network thread's view
  int fd_ = -1;            // the open plain socket (written with both locks held)
  Tcp protocol_ = Tcp::v4();
  bool watched_ = true;  // network thread: socket_ holds the socket, asio watches it

  // Inbound. The lock is held by whoever reads (the network thread, or a waiting main thread
  // that found it free), frames and hands over, so the messages keep their order.
  std::mutex readMutex_;
  std::atomic<int> readFd_{-1};  // fd_ while it may be read (written under readMutex_)
  FrameReader reader_;
  std::unique_ptr<char[]> readBuffer_;
  std::vector<NetEvent> batch_;
  std::atomic<int64_t> undelivered_{0};
  std::atomic<bool> readPaused_{false};
  std::atomic<Clock::rep> lastByte_{0};  // when bytes last came, for the idle timeout
  // The main thread's waits on the socket.
  std::atomic<bool> mainWaits_{false};
  std::atomic<Clock::rep> lastWait_{0};

  // Outbound, shared with the threads that call Send.
  std::mutex writeMutex_;
  bool open_ = false;     // connected (and handshaken): bytes may go out
  bool closed_ = false;   // no more sending
  bool writing_ = false;  // a write is under way on the network thread
  std::string pending_;   // framed messages waiting to go out
  std::string inflight_;  // what the running write sends (network thread)
};

}  // namespace net
