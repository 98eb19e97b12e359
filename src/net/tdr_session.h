#pragma once
// A session as the scripts hold it (`tdr.Connect` returns one). Only the scripts' object owns
// it: when the object is collected, a session still going is closed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Tessel {
class ByteBuffer;
}

namespace net {

class Hub;

class TdrSession {
 public:
  TdrSession(std::shared_ptr<Hub> hub, uint64_t id, std::string host, int port);
  TdrSession(TdrSession&& other) noexcept;
  TdrSession& operator=(TdrSession&&) = delete;
  ~TdrSession();

  // Queues one message; false when the session is over. A message over the session's
  // maxMessage is the caller's mistake and throws.
  bool Send(std::string_view bytes);
  bool SendBuffer(const Tessel::ByteBuffer& buffer);
  void Close();
  std::string state() const;
  const std::string& host() const { return host_; }
  int port() const { return port_; }
  uint64_t id() const { return id_; }

 private:
  std::shared_ptr<Hub> hub_;
  uint64_t id_;
  std::string host_;
  int port_;
};

}  // namespace net
