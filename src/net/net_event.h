#pragma once
// What the network thread hands to the main thread, in arrival order.
#include <cstdint>
#include <string>

namespace net {

struct NetEvent {
  enum class Kind : uint8_t { Connected, Message, Closed };
  uint64_t session = 0;
  Kind kind = Kind::Message;
  std::string data;  // the message's bytes, or the reason a session closed
};

// Memory an undelivered message holds beyond its bytes (the event, the queue's slot), so a
// flood of empty messages counts against the inbound limit too.
inline constexpr size_t kEventOverhead = 64;

}  // namespace net
