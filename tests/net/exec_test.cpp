// tdr from a script run by the cove program itself (`cove exec`), against a loopback server.
#include <gtest/gtest.h>

#include "net/peer_server.h"
#include "support/cove_exec.h"

namespace net_test {
namespace {

TEST(TdrFromCoveExec, AScriptTalksToALoopbackServer) {
  PeerServer server([](int fd) {
    std::string m;
    // Each pass answers one frame, so "ping" goes back as "echo: ping"; the loop ends when the
    // client closes or a write fails.
    while (ReadFrame(fd, m) && WriteAll(fd, Frame("echo: " + m))) {
    }
  });
  testing_support::TempDir dir;
  // `reply` stays nil until a callback sets it. OnClosed sets it too, so a closed connection ends
  // the wait before the 20 seconds are up.
  testing_support::WriteFile(dir.path() / "talk.lua", R"(
local port = tonumber((...))
local tdr = require "tdr"
local s = tdr.Connect("127.0.0.1", port)
s.OnConnected = function(s) s:Send("ping") end
s.OnMessage = function(s, m) reply = m end
s.OnClosed = function(s, why) reply = "closed: " .. why end
local deadline = os.time() + 20
while not reply and os.time() < deadline do Engine.Step(1, 1 / 60) end
io.write("reply: ", tostring(reply), "\n") io.stdout:flush()
os.exit(reply == "echo: ping" and 0 or 1)
)");
  // The server's port is picked at run time, so the script gets it as its argument.
  auto r = testing_support::RunCoveExec(dir, "talk.lua", "", std::to_string(server.port()));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // Exit status 0 alone would not show that the script reached its last lines.
  EXPECT_NE((r.out + r.err).find("reply: echo: ping"), std::string::npos) << r.out << r.err;
}

}  // namespace
}  // namespace net_test
