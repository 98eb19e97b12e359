#pragma once
// The demo's game server (`cove game-server`): the 4-byte big-endian framing and the demo's
// protocol (content/demo/net/demo.proto, one demo.Envelope per message). It answers the
// server list, logs players in, keeps the world channel (its recent lines for whoever logs in,
// every new line to every player) and starts matches.
#include <cstdint>
#include <memory>
#include <string>

namespace game_server {

struct Options {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: a free one
};

class GameServer {
 public:
  explicit GameServer(Options options);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Binds; throws with the reason when it cannot.
  void Listen();
  int port() const;
  // Serves until Stop (from any thread) or SIGINT/SIGTERM, and logs that it stopped.
  void Run();
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace game_server
