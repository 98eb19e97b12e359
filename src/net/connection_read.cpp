// A connection's inbound side: the network thread's reading, the waiting main thread's, and
// the hand-over of the socket between the two (see connection.h).
#include <sys/socket.h>

#include <asio/post.hpp>
#include <cerrno>

#include "engine/core/log.h"
#include "net/connection.h"

namespace net {

void Connection::ReadSome() {
  if (finished_) return;
  if (!tls_) {
    if (watched_)
      ReadPlain();
    else
      Watch();
    return;
  }
  tls_->async_read_some(asio::buffer(readBuffer_.get(), kReadBufferBytes),
                        [self = shared_from_this()](const asio::error_code& ec, size_t n) { self->OnTlsRead(ec, n); });
}

// Drains the socket, then waits for it to be readable again.
void Connection::ReadPlain() {
  asio::error_code ec;
  {
    std::lock_guard lock(readMutex_);
    if (readFd_ < 0) return;  // a waiting main thread met the end; EndReading is on its way
    ec = ReadLocked(false);
  }
  if (ec) {
    EndReading(ec);
    return;
  }
  if (!PauseIfBehind()) WaitReadable();
}

// Arming the wait looks at the socket afresh: bytes that came since the drain wake it at once.
void Connection::WaitReadable() {
  socket_.async_wait(Tcp::socket::wait_read, [self = shared_from_this()](const asio::error_code& ec) {
    if (ec == asio::error::operation_aborted || self->finished_) return;
    if (self->mainWaits_) {
      bool writing;
      {
        std::lock_guard lock(self->writeMutex_);
        writing = self->writing_;
      }
      if (!writing) {  // a write under way needs asio's watch for room
        self->Unwatch();
        return;
      }
    }
    self->ReadPlain();
  });
}

// Takes the socket out of asio's watch: the bytes that wake this thread from now on are the
// waiting main thread's, and it reads them (EndWait). The socket stays open, written by Send.
void Connection::Unwatch() {
  asio::error_code ignored;
  socket_.release(ignored);
  watched_ = false;
  ArmHandBack();
}

void Connection::Watch() {
  if (watched_ || finished_) return;
  asio::error_code ec;
  socket_.assign(protocol_, fd_, ec);
  if (ec) {
    Finish(ReasonFor(ec), " (watching the socket again)", true);
    return;
  }
  watched_ = true;
  handBackTimer_.cancel();
  ReadPlain();  // what came since the main thread's last read
}

// Checks back while the main thread waits; once it has not waited for kHandBack, this thread
// reads the socket again.
void Connection::ArmHandBack() {
  handBackTimer_.expires_after(kHandBack);
  handBackTimer_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
    if (ec || self->finished_ || self->watched_) return;
    auto sinceWait = Clock::duration(Clock::now().time_since_epoch().count() - self->lastWait_.load());
    if (self->mainWaits_ || sinceWait < kHandBack)
      self->ArmHandBack();
    else
      self->Watch();
  });
}

int Connection::BeginWait() {
  if (readPaused_ || undelivered_.load() >= kHighWater) return -1;  // the network thread resumes reading
  int fd = readFd_.load();
  if (fd >= 0) mainWaits_ = true;
  return fd;
}

void Connection::EndWait(bool readable) {
  if (readable) {
    std::unique_lock lock(readMutex_, std::try_to_lock);
    if (lock.owns_lock() && readFd_ >= 0 && !readPaused_ && undelivered_.load() < kHighWater) {
      asio::error_code ec = ReadLocked(true);
      lock.unlock();
      // The end of reading is the network thread's to act on, as all of a session's ending is.
      if (ec) asio::post(io_, [self = shared_from_this(), ec] { self->EndReading(ec); });
    }
  }
  lastWait_ = Clock::now().time_since_epoch().count();
  mainWaits_ = false;
}

asio::error_code Connection::ReadLocked(bool once) {
  const int fd = readFd_.load(std::memory_order_relaxed);
  for (;;) {
    ssize_t n = ::recv(fd, readBuffer_.get(), kReadBufferBytes, MSG_DONTWAIT);
    asio::error_code ec;
    if (n > 0) {
      if (Take(static_cast<size_t>(n))) {
        // A short read drained the socket; what comes after it wakes whoever watches it.
        if (once || static_cast<size_t>(n) < kReadBufferBytes || undelivered_.load() >= kHighWater) return {};
        continue;
      }
      ec = asio::error::message_size;
    } else if (n == 0) {
      ec = asio::error::eof;
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      return {};
    } else {
      ec = asio::error_code(errno, asio::error::get_system_category());
    }
    readFd_ = -1;  // nobody reads on: the reader may be spent, and the error is taken
    return ec;
  }
}

bool Connection::Take(size_t n) {
  lastByte_ = Clock::now().time_since_epoch().count();
  int64_t bytes = 0;
  FrameReader::Result r = reader_.Feed(readBuffer_.get(), n, [&](std::string&& m) {
    bytes += static_cast<int64_t>(m.size() + kEventOverhead);
    batch_.push_back(NetEvent{id_, NetEvent::Kind::Message, std::move(m)});
  });
  undelivered_ += bytes;
  inbox_->PushAll(batch_);
  return r == FrameReader::Result::Ok;
}

void Connection::OnTlsRead(const asio::error_code& ec, size_t n) {
  if (finished_) return;
  if (n > 0) {
    bool ok;
    {
      std::lock_guard lock(readMutex_);
      ok = Take(n);
    }
    if (!ok) {
      EndReading(asio::error::message_size);
      return;
    }
  }
  if (ec) {
    if (ec != asio::error::operation_aborted) EndReading(ec);
    return;
  }
  if (!PauseIfBehind()) ReadSome();
}

// Nobody reads after the error (ReadLocked), so the reader is this thread's to look at.
void Connection::EndReading(const asio::error_code& ec) {
  if (finished_) return;
  if (ec == asio::error::message_size) {
    Finish(reason::OverLimit(reader_.announced()), fmt::format(" (the limit is {} bytes)", options_.maxMessage), true);
  } else if (ec == asio::error::eof || ec == asio::ssl::error::stream_truncated) {
    std::string detail;
    if (reader_.partial() > 0)
      detail = fmt::format(" (in the middle of a message: {} bytes of it had come)", reader_.partial());
    Finish(reason::kClosedByServer, detail, true);
  } else {
    Finish(ReasonFor(ec), "", true);
  }
}

bool Connection::PauseIfBehind() {
  if (undelivered_.load() < kHighWater) return false;
  // The main thread is behind: let the server wait on TCP until it catches up.
  readPaused_ = true;
  ResumeIfDrained();
  return true;
}

void Connection::ResumeIfDrained() {
  if (undelivered_.load() < kLowWater && readPaused_.exchange(false)) ReadSome();
}

void Connection::Consumed(size_t bytes) {
  int64_t left = undelivered_.fetch_sub(static_cast<int64_t>(bytes)) - static_cast<int64_t>(bytes);
  if (left < kLowWater && readPaused_.load()) asio::post(io_, [self = shared_from_this()] { self->ResumeIfDrained(); });
}

// Times from the last byte, whoever read it: one timer for the session, not one per read.
void Connection::ArmIdleTimer(Clock::duration after) {
  idleTimer_.expires_after(after);
  idleTimer_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
    if (ec || self->finished_) return;
    const Clock::duration limit = Seconds(self->options_.idleTimeout);
    auto quiet = Clock::duration(Clock::now().time_since_epoch().count() - self->lastByte_.load());
    if (quiet < limit)
      self->ArmIdleTimer(limit - quiet);
    else
      self->Finish(reason::kTimedOut, fmt::format(" (no byte from the server for {} s)", self->options_.idleTimeout),
                   true);
  });
}

}  // namespace net
