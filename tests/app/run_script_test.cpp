// `cove run --script`: a Lua file plays the running game with injected touches. The demo's
// login play logs in through every control of the login panel (made by the panel factory out
// of its bundle, its effects from a pool) and leaves its frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/files.h"
#include "lua/compat.h"
#include "engine/io/image.h"
#include "support/cove_exec.h"
#include "support/test_dirs.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ExecResult;
using testing_support::kDemoPackage;
using testing_support::TempDir;
using testing_support::WriteFile;

std::string RunWithScript(const TempDir& d, const std::string& script, const std::string& more = "") {
  return "run --package " + kDemoPackage + " --data " + d / "data" + " --persistent " + d / "persistent" +
         " --server http://127.0.0.1:1/ --headless --null-audio --screen 540x1080 --seconds 90 --script " + script +
         " " + more;
}

// A PNG the run wrote, decoded.
engine::RgbaImage ReadPng(const fs::path& file) {
  std::string bytes;
  EXPECT_TRUE(engine::ReadFile(file.string(), bytes)) << file;
  engine::RgbaImage image;
  EXPECT_TRUE(engine::DecodeImage(bytes, image)) << file;
  return image;
}

TEST(RunScript, TheDemoLoginIsPlayedThroughItsControlsAndItsFramesShowIt) {
  TempDir d;
  const std::string script = std::string(COVE_SOURCE_DIR) + "/content/demo-play/login.lua";
  ExecResult r = testing_support::RunCove(d, RunWithScript(d, script, "--script-arg " + d.path().string()));
  const std::string all = r.out + r.err;
  ASSERT_EQ(r.status, 0) << all;
  for (const char* line :
       {"LoginPanel: shown with 30 servers", "LoginPanel: login refused, no name", "LoginPanel: remember me off",
        "logged in to server", "(remember false, music 2", "Game: main panel greets 玩家一号",
        "LoginPanel: transition over", "LoginPanel: star 2 from the pool", "StartCreatePanel------>>>>LoginPanel"})
    EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;

  // The panel's light background fills the top corner until the login closes it.
  const fs::path first = d.path() / "login_01_panel.png", last = d.path() / "login_05_main.png";
  ASSERT_TRUE(fs::exists(first) && fs::exists(last)) << all;
  auto corner = [](const engine::RgbaImage& im) { return im.rgba[(10 * im.width + 10) * 4]; };
  engine::RgbaImage shown = ReadPng(first), gone = ReadPng(last);
  EXPECT_EQ(shown.width, 540);
  EXPECT_GT(corner(shown), 200);
  EXPECT_LT(corner(gone), 200);
}

TEST(RunScript, TheDemoMatchIsRecordedFrameByFrame) {
  TempDir d;
  const std::string script = std::string(COVE_SOURCE_DIR) + "/content/demo-play/match.lua";
  ExecResult r = testing_support::RunCove(d, RunWithScript(d, script, "--script-arg " + d.path().string()));
  const std::string all = r.out + r.err;
  ASSERT_EQ(r.status, 0) << all;
  for (const char* line : {"Match: scene MatchScene shown on the main panel", "Match: HeroA sets off (0)",
                           "Match: HeroB stops (2)", "demo-play: 60 frames of the match"})
    EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;
  // The strikes land from the attack clips' events (the clip is still playing when the hit is
  // told), and the camera's view widens and narrows as the fighters part and meet. On the
  // fixed time step (the default with --script) the 300 frames are the same 5 s of the match
  // on every run, so when and where each of these happens is exact.
  std::vector<std::string> story;
  std::istringstream lines(all);
  for (std::string line; std::getline(lines, line);)
    if (line.find("demo-play: the view") != std::string::npos || line.find(" hit (1) by ") != std::string::npos)
      story.push_back(line.substr(line.find("] ") + 2));
  EXPECT_EQ(story, (std::vector<std::string>{"demo-play: the view widens to 60 with the fighters 5.0 apart",
                                             "demo-play: the view narrows to 50 with the fighters 2.0 apart",
                                             "Match: HeroB hit (1) by HeroA's attack clip at 0.38",
                                             "demo-play: the view widens to 60 with the fighters 3.2 apart",
                                             "demo-play: the view narrows to 50 with the fighters 1.9 apart",
                                             "Match: HeroA hit (1) by HeroB's attack clip at 0.38"}))
      << all;
  // The match camera's picture on the main panel, below the world channel: the sky above the
  // fighters, and frames that move (the fighters, the ring, the banner).
  const fs::path a = d.path() / "match_001.png", b = d.path() / "match_002.png";
  ASSERT_TRUE(fs::exists(a) && fs::exists(b) && fs::exists(d.path() / "match_060.png")) << all;
  engine::RgbaImage first = ReadPng(a), second = ReadPng(b);
  const size_t sky = (840 * static_cast<size_t>(first.width) + 60) * 4;
  EXPECT_GT(first.rgba[sky + 2], first.rgba[sky] + 40);
  auto view = [](const engine::RgbaImage& im) {
    std::vector<uint8_t> rows;
    for (int y = 815; y < 1060; ++y)
      rows.insert(rows.end(), im.rgba.begin() + (y * im.width + 46) * 4, im.rgba.begin() + (y * im.width + 494) * 4);
    return rows;
  };
  EXPECT_NE(view(first), view(second));
}

TEST(RunScript, AnErrorInTheFileEndsTheRunWithItsTraceback) {
  TempDir d;
  WriteFile(d / "bad.lua", "coroutine.yield(2)\nerror('the script gave up')\n");
  ExecResult r = testing_support::RunCove(d, RunWithScript(d, d / "bad.lua"));
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("cove run: the run script failed: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the script gave up"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("stack traceback"), std::string::npos) << r.err;
}

// coroutine.yield(n) waits n frames, n a whole number however it was computed; anything else
// ends the run, naming the value and the line of the yield.
TEST(RunScript, AYieldWaitsAWholeNumberOfFrames) {
  const struct {
    const char* given;
    int status;
    const char* says;
  } cases[] = {
      {"60.0", 0, "waited 60 frames"},
      {"120 / 2", 0, "waited 60 frames"},
      {"1.5", 1, "coroutine.yield(1.5): the frames to wait must be a whole number"},
      {"0/0", 1, "must be a whole number"},
      {"'60'", 1, "coroutine.yield(60): the frames to wait must be a whole number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    TempDir d;
    WriteFile(d / "wait.lua", std::string("local from = Engine.frameCount\ncoroutine.yield(") + c.given +
                                  ")\nprint('waited ' .. Engine.frameCount - from .. ' frames')\n");
    ExecResult r = testing_support::RunCove(d, RunWithScript(d, d / "wait.lua"));
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    if (c.status != 0) {
      EXPECT_NE(r.err.find("wait.lua:2:"), std::string::npos) << "the line of the yield\n" << r.err;
    }
  }
}

}  // namespace

// The game's state (cove run, as on a device) cannot start programs or load native code;
// `cove exec`, a developer's own file, has the whole standard library.
TEST(RunScript, TheGamesStateHasNoProgramAccessButExecHas) {
  TempDir d;
  WriteFile(d.path() / "probe.lua", R"(
    local names = {}
    for _, f in ipairs({ {os, "execute"}, {io, "popen"}, {package, "loadlib"} }) do
      names[#names + 1] = type(f[1][f[2]])
    end
    local searchers = package.searchers or package.loaders  -- Lua 5.1's name on LuaJIT
    local ffi = pcall(require, "ffi")  -- LuaJIT's: any C function, any address
    io.write("probe: " .. table.concat(names, " ") .. " searchers " .. #searchers .. " ffi " .. tostring(ffi) .. "\n")
  )");
  // Three searchers, none for native modules: preload, the script roots, package.path.
  ExecResult run = testing_support::RunCove(d, RunWithScript(d, d / "probe.lua"));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE((run.out + run.err).find("probe: nil nil nil searchers 3 ffi false"), std::string::npos)
      << run.out << run.err;
  ExecResult exec = testing_support::RunCoveExec(d, "probe.lua");
  EXPECT_EQ(exec.status, 0) << exec.out << exec.err;
  const std::string full =
      std::string("probe: function function function searchers 3 ffi ") + (lua::kLuaJit ? "true" : "false");
  EXPECT_NE((exec.out + exec.err).find(full), std::string::npos) << exec.out << exec.err;
}
