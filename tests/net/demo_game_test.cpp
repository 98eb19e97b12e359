// The demo's scripts against the demo's game server: two players log in through the login
// panel, and a line one sends on the world channel reaches the other.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "game_server/game_server.h"
#include "support/cove_exec.h"

namespace net_test {
namespace {

TEST(DemoGameServer, APlayersChatLineReachesAnotherPlayer) {
  game_server::GameServer server({});
  server.Listen();
  std::thread serving([&] { server.Run(); });
  testing_support::TempDir dir, watcherDir, sayerDir;  // each run captures its output in a folder of its own
  const std::string package = std::string(COVE_BINARY_DIR) + "/demo/v1000/package";
  const std::string play = std::string(COVE_SOURCE_DIR) + "/content/demo-play/chat.lua";
  auto player = [&](const std::string& who, const std::string& role) {
    return testing_support::RunCove(
        role == "watch" ? watcherDir : sayerDir,
        "run --package " + package + " --data " + dir.str() + "/" + role + " --persistent " + dir.str() + "/p" + role +
            " --headless --fixed-step --screen 270x540 --seconds 100 --game-server 127.0.0.1:" +
            std::to_string(server.port()) + " --script " + play + " --script-arg " + dir.str() + " --script-arg " +
            role + " --script-arg " + who + " --script-arg 大家好");
  };
  auto watcher = std::async(std::launch::async, [&] { return player("小红", "watch"); });
  auto sayer = player("阿强", "say");
  auto watched = watcher.get();
  server.Stop();
  serving.join();
  EXPECT_EQ(sayer.status, 0) << sayer.err;
  EXPECT_EQ(watched.status, 0) << watched.err;
  for (const auto* r : {&sayer, &watched}) {
    const std::string all = r->out + r->err;
    EXPECT_NE(all.find("Network: 30 servers from the game server"), std::string::npos);
    EXPECT_NE(all.find("lines of the world channel from the game server"), std::string::npos);
  }
  // Live, or in the recent lines a login brings when 阿强 was quicker: through the server either way.
  EXPECT_NE((watched.out + watched.err).find("demo-play: 小红 heard: 大家好"), std::string::npos)
      << watched.out << watched.err;
}

}  // namespace
}  // namespace net_test
