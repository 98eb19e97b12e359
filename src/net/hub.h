#pragma once
// The sessions of one owner (the scripts of one Lua state, a benchmark), and the main
// thread's side of them: which are connecting, open or closed, and the delivery of what the
// network thread received, in arrival order, within a time budget per call.
#include <poll.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/connect_options.h"
#include "net/net_event.h"

namespace net {

class Connection;
class Inbox;
class NetThread;

enum class SessionState { Connecting, Open, Closed };
const char* StateName(SessionState s);  // "connecting", "open", "closed"

class Hub {
 public:
  Hub();
  ~Hub();  // ends every session (without events)
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;

  // Starts a session; its events come through Pump. Never blocks.
  uint64_t Connect(const std::string& host, uint16_t port, const ConnectOptions& options);
  // False when the session is unknown or over (or its outbound buffer overflowed). A
  // session still connecting queues the message until it opens.
  bool Send(uint64_t id, std::string_view payload);
  // Ends a session at once, without an event; what it received and was not delivered is dropped.
  void Close(uint64_t id, const std::string& why);
  void CloseAll(const std::string& why);
  SessionState StateOf(uint64_t id) const;
  size_t maxMessage(uint64_t id) const;  // 0 when unknown
  size_t sessionCount() const { return sessions_.size(); }

  // Hands events to `deliver` in arrival order until none is left or `budgetSeconds` went
  // by (one event at least, so every call makes progress). Not re-entrant: a call from
  // inside `deliver` returns 0. Returns how many were delivered.
  size_t Pump(double budgetSeconds, const std::function<void(NetEvent&)>& deliver);
  // Waits until an event is there to deliver (or the time is up); true when one is. The
  // open sessions' messages are read by the waiting thread itself when it can (see
  // Connection::BeginWait).
  bool Wait(double seconds);
  // Events received and not delivered yet.
  size_t waiting() const;

 private:
  struct Record {
    std::shared_ptr<Connection> connection;
    SessionState state = SessionState::Connecting;
  };

  std::shared_ptr<NetThread> thread_;  // first: released last, after the connections
  std::shared_ptr<Inbox> inbox_;
  std::unordered_map<uint64_t, Record> sessions_;
  std::deque<NetEvent> pending_;  // taken from the inbox, not yet delivered
  std::vector<pollfd> polled_;    // Wait's sockets, kept for their capacity
  std::vector<Connection*> pollers_;
  uint64_t nextId_ = 1;
  bool pumping_ = false;
};

}  // namespace net
