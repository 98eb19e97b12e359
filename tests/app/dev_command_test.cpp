// `cove dev` on a copy of the demo, headless: edits reach the running game through its update,
// mistakes show over the frames while the game runs on, and the next good save clears them.
// Prints how long each edit took to reach the game (a figure, not a check).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <tuple>
#include <string>

#include "engine/io/files.h"
#include "engine/io/image.h"
#include "support/cove_exec.h"
#include "support/test_dirs.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CoveProcess;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
using Clock = std::chrono::steady_clock;

// Played inside the game: takes the test's orders from DIR/orders.txt ("shot NAME": the next
// finished frame as DIR/NAME.png; "quit"), and says whenever the login panel's title changes.
const char* kWatch = R"(
local dir = ...
local done, title = 0, nil
while true do
  local f = io.open(dir .. "/orders.txt")
  local orders = {}
  if f then
    for line in f:lines() do orders[#orders + 1] = line end
    f:close()
  end
  for i = done + 1, #orders do
    local order, arg = orders[i]:match("^(%S+)%s*(.*)$")
    if order == "quit" then return end
    if order == "shot" then
      coroutine.yield(1)
      Engine.Screenshot(dir .. "/" .. arg .. ".png")
      print("watch: shot " .. arg)
    end
  end
  done = #orders
  local p = LoginPanel.panel
  local t = p and not p:IsNull() and p.transform:Find("Title")
  local now = t and t:GetComponent("Text").text
  if now and now ~= title then
    title = now
    print("watch: title " .. now)
  end
  coroutine.yield(1)
end
)";

class DevCommand : public ::testing::Test {
 protected:
  DevCommand() {
    fs::copy(fs::path(COVE_SOURCE_DIR) / "content/demo", tree, fs::copy_options::recursive);
    WriteFile(dir.path() / "watch.lua", kWatch);
  }
  std::string Args(const std::string& more) const {
    return "dev " + tree.string() + " --work " + dir / "work" + " --headless --null-audio --screen 540x1080 " + more;
  }
  // Replaces `from` by `to` in a file of the tree, as an editor saving it would (write, rename).
  void Edit(const std::string& rel, const std::string& from, const std::string& to) {
    std::string text = ReadFile(tree / rel);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << rel;
    text.replace(at, from.size(), to);
    ASSERT_TRUE(engine::WriteFileAtomic((tree / rel).string(), text));
  }
  void Order(CoveProcess& p, const std::string& order) {
    orders += order + "\n";
    ASSERT_TRUE(engine::WriteFileAtomic(dir / "orders.txt", orders));
    if (order.rfind("shot ", 0) == 0) {
      ASSERT_TRUE(p.WaitForOutput("watch: " + order)) << p.All();
    }
  }
  engine::RgbaImage Shot(CoveProcess& p, const std::string& name) {
    Order(p, "shot " + name);
    std::string bytes;
    engine::RgbaImage image;
    EXPECT_TRUE(engine::ReadFile(dir / (name + ".png"), bytes));
    EXPECT_TRUE(engine::DecodeImage(bytes, image));
    return image;
  }
  // The overlay's red title bar, near its right end (clear of the title's letters).
  static bool OverlayShown(const engine::RgbaImage& im) {
    const int x = im.width - im.width / 32 - 4, y = im.width / 32 + 3;
    const uint8_t* px = &im.rgba[(static_cast<size_t>(y) * im.width + x) * 4];
    return px[0] > 150 && px[1] < 60 && px[2] < 60;
  }
  // Seconds from now until `text` is in the output (the figure printed; -1 when it never came).
  static double SecondsUntil(CoveProcess& p, const std::string& text, Clock::time_point since, double limit) {
    if (!p.WaitForOutput(text, limit)) return -1;
    return std::chrono::duration<double>(Clock::now() - since).count();
  }

  TempDir dir;
  fs::path tree = dir.path() / "demo";
  std::string orders;
};

TEST_F(DevCommand, EditsReachTheRunningGameAndMistakesStayOnScreenUntilFixed) {
  CoveProcess p(dir, Args("--script " + dir / "watch.lua" + " --script-arg " + dir.str()));
  ASSERT_TRUE(p.WaitForOutput("watch: title 欢迎登录", 60)) << p.All();
  EXPECT_NE(p.All().find("cove dev: " + tree.string() + " packed into"), std::string::npos) << p.All();
  const engine::RgbaImage before = Shot(p, "before");
  EXPECT_FALSE(OverlayShown(before));

  // A script module: run again in the running game, Game.OnReload told its name.
  auto t0 = Clock::now();
  Edit("lua/Logic/Effects.lua", "    Effects.shown = Effects.shown + 1\n",
       "    Effects.shown = Effects.shown + 1\n    print('dev-test: burst from the edited module')\n");
  Edit("lua/Logic/Effects.lua", "return Effects\n", "print('dev-test: Effects ran again')\nreturn Effects\n");
  const double script = SecondsUntil(p, "dev-test: Effects ran again", t0, 2);
  ASSERT_GE(script, 0) << "the edited module's line did not come within 2 s\n" << p.All();
  EXPECT_NE(p.All().find("Game.OnReload: Logic/Effects"), std::string::npos) << p.All();
  EXPECT_EQ(p.All().find("the game's scripts start again"), std::string::npos) << "no restart";

  // A panel template: the panel is made again with its new text.
  t0 = Clock::now();
  Edit("bundles/login/LoginPanel.json", "欢迎登录", "欢迎回来");
  const double panel = SecondsUntil(p, "watch: title 欢迎回来", t0, 3);
  ASSERT_GE(panel, 0) << p.All();
  const engine::RgbaImage after = Shot(p, "after");
  size_t changed = 0;  // pixels of the title's band (540 x 1080: rows 120 to 200)
  for (size_t i = 120 * 4 * static_cast<size_t>(after.width); i < 200 * 4 * static_cast<size_t>(after.width); ++i)
    changed += before.rgba[i] != after.rgba[i];
  EXPECT_GT(changed, 500u) << "the new title is in the frame";

  // A script that no longer compiles: the overlay, one log line, and the old code runs on.
  Edit("lua/Logic/Effects.lua", "function Effects.Burst()", "function Effects.Burst(");
  ASSERT_TRUE(p.WaitForOutput("cove dev: Not reloaded: the game runs its last good content: Logic/Effects.lua:", 3))
      << p.All();
  const size_t burstsThen = p.Count("dev-test: burst from the edited module");
  EXPECT_TRUE(OverlayShown(Shot(p, "mistake")));
  EXPECT_TRUE(p.WaitForCount("dev-test: burst from the edited module", burstsThen + 1, 3))
      << "the last good code still runs";
  // The next good save clears it (the game runs that code already: nothing to run again).
  Edit("lua/Logic/Effects.lua", "function Effects.Burst(", "function Effects.Burst()");
  ASSERT_TRUE(p.WaitForCount("s after the save", 3, 3)) << p.All();
  EXPECT_FALSE(OverlayShown(Shot(p, "fixed")));

  Order(p, "quit");
  EXPECT_EQ(p.Wait(), 0) << p.All();
  std::printf("cove dev, save to the first frame with the change: script %.2f s, template %.2f s\n", script, panel);
  for (const std::string line : {"ran again Logic/Effects", "reopened login.assetbundle"}) {
    std::smatch m;
    const std::string all = p.All();
    if (std::regex_search(all, m, std::regex("([0-9.]+) s after the save \\(packed in ([0-9.]+) s\\): " + line)))
      std::printf("  as cove dev measured it: %s s (packed in %s s) for \"%s\"\n", m[1].str().c_str(),
                  m[2].str().c_str(), line.c_str());
  }
}

TEST_F(DevCommand, StartUpChangesRestartTheScriptsAndTreesThatDoNotPackAreShown) {
  const std::string key = std::string(COVE_SOURCE_DIR) + "/content/demo-test-signing-key.pem";
  CoveProcess p(dir, Args("--sign " + key + " --script " + dir / "watch.lua" + " --script-arg " + dir.str()));
  ASSERT_TRUE(p.WaitForOutput("watch: title 欢迎登录", 60)) << p.All();

  // Main.lua, then a start-up template: the scripts start again, in the same process.
  for (const auto& [file, from, to] :
       {std::tuple<const char*, const char*, const char*>{"lua/Main.lua", "print(\"Main: scripts started",
                                                          "print(\"Main: scripts started again"},
        {"Resources/QiePing.json", "\"name\"", " \"name\""}}) {
    const size_t before = p.Count("the game's scripts started again");
    Edit(file, from, to);
    EXPECT_TRUE(p.WaitForCount("the game's scripts started again", before + 1, 5)) << file << "\n" << p.All();
  }
  EXPECT_NE(p.All().find("Main: scripts started again"), std::string::npos);
  EXPECT_TRUE(p.WaitForCount("watch: title 欢迎登录", 3, 5)) << "the play script starts over with the scripts";
  EXPECT_NE(p.All().find("starts over with the game's scripts"), std::string::npos);
  EXPECT_NE(p.All().find("version.txt: signature verifies"), std::string::npos) << "signed versions, checked";

  // A template that no longer parses stops at the packer: said once, the game runs on.
  Edit("bundles/login/LoginPanel.json", "\"type\": \"Text\"", "\"type\": \"Txet\"");
  ASSERT_TRUE(
      p.WaitForOutput("cove dev: Not packed: the game runs its last good content: bundles/login/bundle.json: "
                      "asset 'LoginPanel'",
                      3))
      << p.All();
  EXPECT_NE(p.All().find("unknown component type 'Txet'"), std::string::npos);
  Order(p, "quit");
  EXPECT_EQ(p.Wait(), 0) << p.All();
}

}  // namespace
