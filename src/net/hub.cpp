#include "net/hub.h"

#include <algorithm>
#include <chrono>

#include "engine/core/log.h"
#include "net/connection.h"
#include "net/inbox.h"
#include "net/net_thread.h"

namespace net {

const char* StateName(SessionState s) {
  switch (s) {
    case SessionState::Connecting:
      return "connecting";
    case SessionState::Open:
      return "open";
    case SessionState::Closed:
      break;
  }
  return "closed";
}

Hub::Hub() : thread_(NetThread::Acquire()), inbox_(std::make_shared<Inbox>()) {}

Hub::~Hub() {
  if (!sessions_.empty()) CloseAll("shutting down");
}

uint64_t Hub::Connect(const std::string& host, uint16_t port, const ConnectOptions& options) {
  uint64_t id = nextId_++;
  auto c = std::make_shared<Connection>(thread_->context(), id, host, port, options, inbox_);
  sessions_[id] = Record{c, SessionState::Connecting};
  engine::Log::Infof("tdr: session {} connecting to {}{}", id, c->peer(), options.tls ? " (TLS)" : "");
  c->Start();
  return id;
}

bool Hub::Send(uint64_t id, std::string_view payload) {
  auto it = sessions_.find(id);
  if (it == sessions_.end() || it->second.state == SessionState::Closed) return false;
  return it->second.connection->Send(payload);
}

void Hub::Close(uint64_t id, const std::string& why) {
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  it->second.connection->Close(why);
  sessions_.erase(it);
}

void Hub::CloseAll(const std::string& why) {
  if (sessions_.empty()) return;
  engine::Log::Infof("tdr: closing {} session(s) ({})", sessions_.size(), why);
  for (auto& [id, r] : sessions_) r.connection->Close(why);
  sessions_.clear();
  pending_.clear();
}

SessionState Hub::StateOf(uint64_t id) const {
  auto it = sessions_.find(id);
  return it == sessions_.end() ? SessionState::Closed : it->second.state;
}

size_t Hub::maxMessage(uint64_t id) const {
  auto it = sessions_.find(id);
  return it == sessions_.end() ? 0 : it->second.connection->maxMessage();
}

size_t Hub::Pump(double budgetSeconds, const std::function<void(NetEvent&)>& deliver) {
  if (pumping_) return 0;
  pumping_ = true;
  inbox_->TakeAll(pending_);
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(budgetSeconds > 0 ? budgetSeconds : 0));
  // What was taken of one session's messages goes back to it in one step (its flow control),
  // when the session changes and at the end.
  std::shared_ptr<Connection> taker;
  size_t taken = 0;
  auto settle = [&] {
    if (taker && taken) taker->Consumed(taken);
    taker.reset();
    taken = 0;
  };
  size_t delivered = 0;
  while (!pending_.empty()) {
    NetEvent e = std::move(pending_.front());
    pending_.pop_front();
    auto it = sessions_.find(e.session);
    if (it == sessions_.end()) continue;  // closed from this side: the rest of it is dropped
    switch (e.kind) {
      case NetEvent::Kind::Connected:
        it->second.state = SessionState::Open;
        break;
      case NetEvent::Kind::Message:
        if (taker != it->second.connection) {
          settle();
          taker = it->second.connection;
        }
        taken += e.data.size() + kEventOverhead;
        break;
      case NetEvent::Kind::Closed:
        sessions_.erase(it);  // over before its callback runs: state reads "closed" there
        break;
    }
    // `deliver` may connect, send and close: nothing of sessions_ is held across it.
    try {
      deliver(e);
    } catch (const std::exception& ex) {
      engine::Log::Errorf("tdr: delivering an event of session {} failed: {}", e.session, ex.what());
    }
    // The clock is read every few events: cheap messages are not slowed by it.
    if ((++delivered & 7) == 1 && Clock::now() >= deadline) break;
  }
  settle();
  pumping_ = false;
  return delivered;
}

// The open sessions' sockets are waited on beside the inbox, and read here when they have
// something: a reply on its way reaches the caller without waiting for the network thread.
// With events already waiting, the sockets are still looked at (without waiting): a session
// the network thread left to this one is never starved by the others.
bool Hub::Wait(double seconds) {
  using Clock = std::chrono::steady_clock;
  const bool already = !pending_.empty();
  const auto deadline =
      Clock::now() +
      (already ? Clock::duration::zero()
               : std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds > 0 ? seconds : 0)));
  for (;;) {
    polled_.clear();
    pollers_.clear();
    for (auto& [id, r] : sessions_) {
      int fd = r.state == SessionState::Open ? r.connection->BeginWait() : -1;
      if (fd < 0) continue;
      polled_.push_back(pollfd{fd, POLLIN, 0});
      pollers_.push_back(r.connection.get());
    }
    bool ready = inbox_->Wait(std::max(deadline - Clock::now(), Clock::duration::zero()), polled_);
    for (size_t i = 0; i < polled_.size(); ++i) pollers_[i]->EndWait(polled_[i].revents != 0);
    if (already || ready || inbox_->size() > 0) return true;
    if (Clock::now() >= deadline) return false;
  }
}

size_t Hub::waiting() const { return pending_.size() + inbox_->size(); }

}  // namespace net
