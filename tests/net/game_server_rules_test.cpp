// The demo game server's rules for what players send, against plain sockets speaking its
// protocol: a chat line too long is cut between characters, and a player who stops reading
// is dropped instead of holding every line the others say.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>
#include <thread>

#include "demo.pb.h"
#include "engine/core/log.h"
#include "game_server/game_server.h"
#include "net/peer_server.h"

namespace net_test {
namespace {

class Player {
 public:
  // `receiveBuffer`: a small one makes a player who does not read fill up at once.
  explicit Player(int port, int receiveBuffer = 0) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    if (receiveBuffer) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Player() { ::close(fd_); }

  bool Send(const demo::Envelope& e) { return connected_ && WriteAll(fd_, Frame(e.SerializeAsString())); }
  bool Receive(demo::Envelope& e) {
    std::string bytes;
    return ReadFrame(fd_, bytes) && e.ParseFromString(bytes);
  }
  // Logs in and reads the reply and the world channel's recent lines.
  bool LogIn(const std::string& name) {
    demo::Envelope login, reply, recent;
    login.mutable_login()->set_name(name);
    return Send(login) && Receive(reply) && reply.login_reply().ok() && Receive(recent) && recent.has_chat_history();
  }
  bool Say(const std::string& text) {
    demo::Envelope e;
    e.mutable_chat_send()->set_text(text);
    return Send(e);
  }
  // The next line of the world channel.
  bool Hear(demo::ChatLine& line) {
    demo::Envelope e;
    while (Receive(e))
      if (e.has_chat_line()) {
        line = e.chat_line();
        return true;
      }
    return false;
  }

 private:
  int fd_;
  bool connected_ = false;
};

class GameServerRules : public ::testing::Test {
 protected:
  GameServerRules() {
    server.Listen();
    serving = std::thread([this] { server.Run(); });
  }
  ~GameServerRules() override {
    server.Stop();
    serving.join();
  }

  game_server::GameServer server{{}};
  std::thread serving;
};

TEST_F(GameServerRules, ALongChatLineIsCutBeforeACharacterNotInsideOne) {
  Player p(server.port());
  ASSERT_TRUE(p.LogIn("阿强"));
  std::string fire;
  for (int i = 0; i < 150; ++i) fire += "火";
  ASSERT_TRUE(p.Say("a" + fire));  // the 300-byte limit falls inside the 100th 火
  demo::ChatLine line;
  ASSERT_TRUE(p.Hear(line)) << "a line every player can decode";
  EXPECT_EQ(line.text(), "a" + fire.substr(0, 99 * 3));
  EXPECT_EQ(line.from(), "阿强");
}

TEST_F(GameServerRules, APlayerWhoStopsReadingIsDroppedNotBufferedForEver) {
  engine::LogCapture log;
  Player idle(server.port(), 4096);
  ASSERT_TRUE(idle.LogIn("小红"));  // and reads nothing more
  Player talker(server.port());
  ASSERT_TRUE(talker.LogIn("阿强"));
  const std::string text(280, 'x');
  demo::ChatLine line;
  int said = 0;
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);  // thousands of lines said; the capture has them
  struct Restore {
    ~Restore() { engine::Log::SetConsoleLevel(engine::LogLevel::Info); }
  } restore;
  for (; said < 100000 && (said % 256 || !log.Contains("does not read")); ++said) {
    ASSERT_TRUE(talker.Say(text));
    ASSERT_TRUE(talker.Hear(line)) << "the talker, who reads, stays";
  }
  ASSERT_TRUE(log.Contains("game-server: 小红 (")) << said << " lines said";
  EXPECT_TRUE(log.Contains("does not read: ")) << said << " lines said";
  ASSERT_TRUE(talker.Say("still here"));
  ASSERT_TRUE(talker.Hear(line));
  EXPECT_EQ(line.text(), "still here");
}

}  // namespace
}  // namespace net_test
