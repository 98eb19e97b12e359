/*
 * Carries one session from host name to close. Resolving, connecting and the optional TLS
 * handshake form a chain of asio handlers that ends in Opened, which announces the session and
 * starts reading. Send either writes to an idle plain socket itself or appends to pending_, which
 * WriteQueued moves to inflight_ and writes out, round after round, until nothing waits.
 * writeMutex_ guards what the two share, and writing_ keeps queued writes to one at a time.
 * Failures and closes meet in Finish, which takes effect once.
 */
#include "net/connection.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <asio/connect.hpp>
#include <asio/ip/address.hpp>
#include <asio/post.hpp>
#include <asio/ssl/host_name_verification.hpp>
#include <asio/write.hpp>
#include <cerrno>
#include <chrono>

#include "engine/core/log.h"

namespace net {

namespace {

// Framed bytes Send may queue while the server is not reading them; past this the session
// closes (the server is stuck or gone, and memory would grow without end).
constexpr size_t kMaxPendingBytes = 16 * 1024 * 1024;

}  // namespace

Connection::Clock::duration Connection::Seconds(double s) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

std::string reason::OverLimit(unsigned long long bytes) {
  return "message of " + std::to_string(bytes) + " bytes is over the limit";
}

// peer_ and reader_ are built from host_ and options_ because the parameters are already moved
// from; this relies on the members' declaration order.
Connection::Connection(asio::io_context& io, uint64_t id, std::string host, uint16_t port, ConnectOptions options,
                       std::shared_ptr<Inbox> inbox)
    : io_(io),
      id_(id),
      host_(std::move(host)),
      port_(port),
      peer_(host_ + ":" + std::to_string(port)),
      options_(std::move(options)),
      inbox_(std::move(inbox)),
      resolver_(io),
      socket_(io),
      connectTimer_(io),
      idleTimer_(io),
      handBackTimer_(io),
      reader_(options_.maxMessage),
      readBuffer_(new char[kReadBufferBytes]) {}

// A connection let go of without Finish (the network thread stopped first) still closes the
// socket it holds outside asio.
Connection::~Connection() {
  if (fd_ >= 0 && !watched_) ::close(fd_);
}

// Needs an owning shared_ptr already in place, so the constructor could not do this. Handlers hold
// self, which keeps the connection alive until they have run.
void Connection::Start() {
  asio::post(io_, [self = shared_from_this()] { self->Resolve(); });
}

void Connection::Resolve() {
  if (finished_) return;
  // One deadline spans resolving, connecting and the handshake; Opened cancels it.
  connectTimer_.expires_after(Seconds(options_.timeout));
  connectTimer_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
    if (!ec && !self->finished_)
      self->Finish(reason::kTimedOut, fmt::format(" (not open after {} s)", self->options_.timeout), true);
  });
  resolver_.async_resolve(host_, std::to_string(port_), Tcp::resolver::numeric_service,
                          [self = shared_from_this()](const asio::error_code& ec, Tcp::resolver::results_type r) {
                            self->OnResolved(ec, r);
                          });
}

void Connection::OnResolved(const asio::error_code& ec, const Tcp::resolver::results_type& results) {
  // A handler already queued when Finish cancels the work still runs, so the step checks finished_
  // before going on.
  if (finished_) return;
  if (ec) {
    Finish("cannot resolve " + host_ + ": " + ec.message(), "", true);
    return;
  }
  asio::async_connect(socket_, results, [self = shared_from_this()](const asio::error_code& ec, const Tcp::endpoint&) {
    self->OnConnected(ec);
  });
}

void Connection::OnConnected(const asio::error_code& ec) {
  if (finished_) return;
  if (ec) {
    Finish(ReasonFor(ec), "", true);
    return;
  }
  asio::error_code ignored;
  socket_.set_option(Tcp::no_delay(options_.noDelay), ignored);
  if (options_.tls)
    StartTls();
  else
    Opened();
}

void Connection::StartTls() {
  tlsContext_ = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
  SSL_CTX_set_min_proto_version(tlsContext_->native_handle(), TLS1_2_VERSION);
  asio::error_code ec;
  if (options_.caFile.empty())
    tlsContext_->set_default_verify_paths(ec);
  else
    tlsContext_->load_verify_file(options_.caFile, ec);
  if (ec) {
    Finish("cannot load the trusted certificates" + (options_.caFile.empty() ? "" : " " + options_.caFile) + ": " +
               ec.message(),
           "", true);
    return;
  }
  // The open socket moves into the stream, so Opened leaves fd_ at -1 for TLS, and Send goes
  // through the queue.
  tls_ = std::make_unique<TlsStream>(std::move(socket_), *tlsContext_);
  tls_->set_verify_mode(asio::ssl::verify_peer);
  asio::error_code notAddress;
  asio::ip::make_address(host_, notAddress);
  if (notAddress) SSL_set_tlsext_host_name(tls_->native_handle(), host_.c_str());  // SNI for names only
  // The check of the chain and of the name, keeping the first reason it failed for the log.
  tls_->set_verify_callback(
      [this, check = asio::ssl::host_name_verification(host_)](bool preverified, asio::ssl::verify_context& ctx) {
        bool ok = check(preverified, ctx);
        // If the chain passed (preverified) but the check failed, the name is what did not match;
        // otherwise OpenSSL's error code gives the cause.
        if (!ok && verifyFailure_.empty()) {
          int err = X509_STORE_CTX_get_error(ctx.native_handle());
          verifyFailure_ = preverified ? "the certificate is not for " + host_ : X509_verify_cert_error_string(err);
        }
        return ok;
      });
  tls_->async_handshake(asio::ssl::stream_base::client, [self = shared_from_this()](const asio::error_code& ec) {
    if (self->finished_) return;
    if (ec) {
      if (!self->verifyFailure_.empty())
        self->Finish("certificate verify failed: " + self->verifyFailure_, "", true);
      else
        self->Finish(self->ReasonFor(ec), " (during the TLS handshake)", true);
      return;
    }
    self->Opened();
  });
}

void Connection::Opened() {
  connectTimer_.cancel();
  engine::Log::Infof("tdr: session {} to {} is open{}", id_, peer_, tls_ ? " (TLS, certificate verified)" : "");
  inbox_->Push(NetEvent{id_, NetEvent::Kind::Connected, {}});
  bool flush = false;
  {
    // After Connected is in the inbox: whatever a waiting main thread reads comes after it.
    std::scoped_lock lock(readMutex_, writeMutex_);
    if (!tls_) {
      asio::error_code ignored;
      protocol_ = socket_.local_endpoint(ignored).protocol();
      fd_ = socket_.native_handle();
      readFd_ = fd_;
    }
    open_ = true;
    // Messages sent while connecting wait in pending_. Claiming writing_ under the lock stops a
    // Send on another thread from starting a second write before WriteQueued runs.
    if (!pending_.empty() && !writing_) flush = writing_ = true;
  }
  lastByte_ = Clock::now().time_since_epoch().count();
  if (options_.idleTimeout > 0) ArmIdleTimer(Seconds(options_.idleTimeout));
  ReadSome();
  if (flush) WriteQueued();
}

bool Connection::Send(std::string_view payload) {
  if (payload.size() > options_.maxMessage) return false;
  char header[kFrameHeaderBytes];
  PutFrameHeader(header, static_cast<uint32_t>(payload.size()));
  bool startWrite = false;
  size_t overflow = 0;
  {
    std::lock_guard lock(writeMutex_);
    if (closed_) return false;
    // A direct write needs no earlier bytes waiting or in flight, otherwise this message would
    // overtake them or land inside another. When it returns false the rest is already in pending_,
    // so the checks below still apply.
    if (open_ && !writing_ && pending_.empty() && !options_.tls) {
      if (TryDirectSend(header, payload)) return true;
    } else {
      pending_.append(header, kFrameHeaderBytes);
      pending_.append(payload);
    }
    // Tested after appending, and without inflight_: exactly 16777216 waiting bytes pass, one more
    // ends the session. closed_ is set here so that other senders are refused before the posted
    // Finish runs.
    if (pending_.size() > kMaxPendingBytes) {
      overflow = pending_.size();
      closed_ = true;
    } else if (open_ && !writing_) {
      startWrite = writing_ = true;
    }
  }
  if (overflow) {
    asio::post(io_, [self = shared_from_this(), overflow] {
      self->Finish(fmt::format("the server is not reading: {} bytes wait to be sent", overflow), "", true);
    });
    return false;
  }
  if (startWrite) asio::post(io_, [self = shared_from_this()] { self->WriteQueued(); });
  return true;
}

// Nothing is queued and no write runs: the calling thread writes itself, which spares a
// hand-over to the network thread for every message. Whatever the socket did not take is
// queued for the network thread (which also meets any error the socket has).
bool Connection::TryDirectSend(const char* header, std::string_view payload) {
  iovec parts[2] = {{const_cast<char*>(header), kFrameHeaderBytes},
                    {const_cast<char*>(payload.data()), payload.size()}};
  msghdr msg{};
  msg.msg_iov = parts;
  msg.msg_iovlen = 2;
  // MSG_DONTWAIT returns instead of blocking with writeMutex_ held; MSG_NOSIGNAL makes a broken
  // connection an error rather than a SIGPIPE, which by default ends the process.
  ssize_t sent = ::sendmsg(fd_, &msg, MSG_DONTWAIT | MSG_NOSIGNAL);
  size_t total = kFrameHeaderBytes + payload.size();
  if (sent == static_cast<ssize_t>(total)) return true;
  // An error counts as 0 bytes taken, so the whole message is queued. If the header and 4 bytes of
  // a 10-byte payload went out, the header is skipped and payload bytes 4 to 9 are queued.
  size_t done = sent > 0 ? static_cast<size_t>(sent) : 0;
  if (done < kFrameHeaderBytes) pending_.append(header + done, kFrameHeaderBytes - done);
  size_t payloadDone = done > kFrameHeaderBytes ? done - kFrameHeaderBytes : 0;
  pending_.append(payload.substr(payloadDone));
  return false;
}

// Entered with writing_ already true, set by whoever started it. It runs again after each
// successful write until pending_ is empty, then clears the flag so that a later Send can start it
// anew.
void Connection::WriteQueued() {
  if (!tls_) Watch();  // the write waits for room through asio
  {
    std::lock_guard lock(writeMutex_);
    if (closed_ || pending_.empty()) {
      writing_ = false;
      return;
    }
    // asio reads inflight_ until the write completes, so it must not change meanwhile; Send
    // appends to the other string.
    inflight_.swap(pending_);
    pending_.clear();
  }
  auto onWritten = [self = shared_from_this()](const asio::error_code& ec, size_t) {
    if (ec) {
      if (ec != asio::error::operation_aborted && !self->finished_)
        self->Finish(self->ReasonFor(ec), " (while sending)", true);
      return;
    }
    self->inflight_.clear();
    self->WriteQueued();
  };
  if (tls_)
    asio::async_write(*tls_, asio::buffer(inflight_), std::move(onWritten));
  else
    asio::async_write(socket_, asio::buffer(inflight_), std::move(onWritten));
}

// closed_ is set on the calling thread, so Send fails from here on, though the socket closes later
// on the network thread.
void Connection::Close(std::string why) {
  {
    std::lock_guard lock(writeMutex_);
    closed_ = true;
  }
  asio::post(io_,
             [self = shared_from_this(), why = std::move(why)] { self->Finish("closed", " (" + why + ")", false); });
}

// The first caller's reason is the one reported; later calls return at once. The event is pushed
// after both locks are released.
void Connection::Finish(const std::string& reason, const std::string& detail, bool notify) {
  if (finished_) return;
  finished_ = true;
  {
    // Held while the socket closes: a thread in TryDirectSend or EndWait never uses a closed
    // or reused descriptor.
    std::scoped_lock lock(readMutex_, writeMutex_);
    readFd_ = -1;
    closed_ = true;
    open_ = false;
    connectTimer_.cancel();
    idleTimer_.cancel();
    handBackTimer_.cancel();
    resolver_.cancel();
    CloseSocket();
  }
  if (notify) {
    engine::Log::Warningf("tdr: session {} to {} closed: {}{}", id_, peer_, reason, detail);
    inbox_->Push(NetEvent{id_, NetEvent::Kind::Closed, reason});
  } else {
    engine::Log::Infof("tdr: session {} to {} closed{}", id_, peer_, detail);
  }
}

// The descriptor has one of three holders: the TLS stream, socket_, or fd_ alone once asio has let
// go of it. Closing through the wrong one would leave it open or close it twice.
void Connection::CloseSocket() {
  asio::error_code ignored;
  if (tls_)
    tls_->lowest_layer().close(ignored);
  else if (fd_ < 0 || watched_)
    socket_.close(ignored);  // connecting, or asio holds it
  else
    ::close(fd_);
  fd_ = -1;
}

std::string Connection::ReasonFor(const asio::error_code& ec) const {
  // A timeout reported by the system gives the same text as connectTimer_, so the main thread sees
  // one reason for both.
  if (ec == asio::error::connection_refused) return reason::kRefused;
  if (ec == asio::error::timed_out) return reason::kTimedOut;
  if (ec.category() == asio::error::get_ssl_category()) return "TLS: " + ec.message();
  return ec.message();
}

}  // namespace net
