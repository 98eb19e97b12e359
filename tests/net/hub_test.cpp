// The sessions' main-thread side without the scripts: a thread that waits for messages reads
// them itself, and the network thread takes the socket back once nobody waits.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "net/hub.h"
#include "net/peer_server.h"

namespace net_test {
namespace {

// Echoes each message; "then N" is answered, once the test says so, by N numbered messages.
class EchoThenPush {
 public:
  void operator()(int fd) {
    std::string m;
    while (ReadFrame(fd, m)) {
      if (m.rfind("then ", 0) == 0) {
        go_.get_future().wait();
        std::string burst;
        for (int i = 1, n = std::stoi(m.substr(5)); i <= n; ++i) burst += Frame("pushed " + std::to_string(i));
        if (!WriteAll(fd, burst)) return;
      } else if (!WriteAll(fd, Frame(m))) {
        return;
      }
    }
  }
  void Go() { go_.set_value(); }

 private:
  std::promise<void> go_;
};

std::vector<std::string> Delivered(net::Hub& hub) {
  std::vector<std::string> got;
  hub.Pump(1, [&](net::NetEvent& e) {
    if (e.kind == net::NetEvent::Kind::Message) got.push_back(e.data);
  });
  return got;
}

TEST(HubWait, RepliesReachTheWaitingThreadAndTheNetworkThreadReadsOnceNobodyWaits) {
  EchoThenPush peer;
  PeerServer server([&](int fd) { peer(fd); });
  net::Hub hub;
  uint64_t id = hub.Connect("127.0.0.1", static_cast<uint16_t>(server.port()), {});
  while (hub.StateOf(id) != net::SessionState::Open) {
    ASSERT_TRUE(hub.Wait(10));
    hub.Pump(1, [](net::NetEvent&) {});
  }

  // Round trips, each answer waited for: in order, none lost between the two readers.
  for (int i = 0; i < 200; ++i) {
    std::string m = "trip " + std::to_string(i);
    ASSERT_TRUE(hub.Send(id, m));
    std::vector<std::string> got;
    while (got.empty()) {
      ASSERT_TRUE(hub.Wait(10)) << m;
      got = Delivered(hub);
    }
    ASSERT_EQ(got, std::vector<std::string>{m});
  }

  // Nobody waits now: what comes is the network thread's to read, whoever read last.
  ASSERT_TRUE(hub.Send(id, "then 3"));
  peer.Go();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (hub.waiting() < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_EQ(Delivered(hub), (std::vector<std::string>{"pushed 1", "pushed 2", "pushed 3"}));
}

TEST(HubWait, ReturnsAtItsTimeWhenNothingComes) {
  PeerServer server([](int fd) { WaitForClose(fd); });
  net::Hub hub;
  uint64_t id = hub.Connect("127.0.0.1", static_cast<uint16_t>(server.port()), {});
  while (hub.StateOf(id) != net::SessionState::Open) {
    ASSERT_TRUE(hub.Wait(10));
    hub.Pump(1, [](net::NetEvent&) {});
  }
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(hub.Wait(0.05));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

}  // namespace
}  // namespace net_test
