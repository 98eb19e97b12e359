// `cove run` and `cove exec` as processes: how a run that cannot start the game ends, the
// loading screen's dialogs on the terminal, stop requests, and the desktop screen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>

#include "engine/content/texture2d.h"
#include "lua/compat.h"
#include "support/cove_exec.h"
#include "support/loopback_server.h"
#include "support/slow_build.h"
#include "support/test_dirs.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Under the thread sanitizer a signal's handler runs only when its thread next calls a
// function the sanitizer wraps, and a loop LuaJIT has compiled calls none: a stop request
// (Ctrl-C, SIGTERM, a run's limits, all carried by signals on LuaJIT) never reaches it there.
constexpr bool kStopsReachCompiledLoops = !(lua::kLuaJit && testing_support::kThreadSanitizer);

const fs::path kDemo = fs::path(COVE_BINARY_DIR) / "demo";

using Cove = testing_support::CoveProcess;

// The demo's content server (version 1001) on loopback, one file of it broken on demand.
class DemoServer {
 public:
  DemoServer() {
    server_.server().Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string path = req.matches[1];
      if (path == Broken()) {
        res.set_content("not the file the manifest names", "application/octet-stream");
        return;
      }
      const fs::path file = kDemo / "v1001/server" / path;
      if (!fs::is_regular_file(file)) {
        res.status = 404;
        return;
      }
      res.set_content(ReadFile(file), "application/octet-stream");
    });
    server_.Start();
  }
  std::string Url() { return server_.Url("/"); }
  // The file served wrong from now on ("" for none); the handler threads read it.
  void Break(std::string path) {
    std::lock_guard lock(mutex_);
    broken_ = std::move(path);
  }

 private:
  std::string Broken() {
    std::lock_guard lock(mutex_);
    return broken_;
  }
  std::mutex mutex_;
  std::string broken_;
  testing_support::LoopbackServer server_;  // last, so it stops first
};

// A half-size phone screen: these runs are about starting and updating, and a frame of a
// quarter of the pixels costs a quarter of the drawing (much of a run under the sanitizers).
std::string RunArgs(const TempDir& dir, const std::string& package, const std::string& server,
                    const std::string& level = "warning") {
  return "run --package '" + package + "' --data '" + dir / "data" + "' --persistent '" + dir / "persistent" +
         "' --server " + server + " --log-level " + level + " --screen 540x1080";
}

class RunCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kDemo / "v1000/package") || !fs::exists(kDemo / "v1001/server"))
      GTEST_SKIP() << "the demo content is not built (target demo_content)";
  }
  TempDir dir;
};

TEST_F(RunCommand, TheDemoStartsAndHidesItsLoadingScreen) {
  DemoServer server;
  Cove run(dir, RunArgs(dir, (kDemo / "v1000/package").string(), server.Url(), "info") + " --frames 240 --screenshot " +
                    dir / "loading.png" + " --at-frame 8" + " --screenshot " + dir / "panel.png" + " --at-frame 240");
  EXPECT_EQ(run.Wait(), 0) << run.All();
  EXPECT_NE(run.All().find("Game: loading screen hidden"), std::string::npos) << run.All();
  // The frames as pictures: the loading screen with its bar (the bright fill or its glowing
  // end, wherever the update is), then the main panel with its green button in the middle.
  auto loading = engine::Texture2D::FromImageBytes(ReadFile(dir / "loading.png"), "loading", nullptr);
  auto panel = engine::Texture2D::FromImageBytes(ReadFile(dir / "panel.png"), "panel", nullptr);
  ASSERT_TRUE(loading && panel) << run.All();
  ASSERT_EQ(loading->width(), 540);
  float brightest = 0;
  for (int x = 0; x < 540; ++x) brightest = std::max(brightest, loading->GetPixel(x, 1079 - 940).g);
  EXPECT_GT(brightest, 0.7f) << "the loading bar";
  glm::vec4 button = panel->GetPixel(240, 1080 - 650);
  EXPECT_GT(button.g, button.r + 0.2f) << "the panel's button";
  EXPECT_GT(button.g, button.b + 0.1f) << "the panel's button";
  // The pooled effect behind the login panel: bursts taken from the pool and put back.
  EXPECT_NE(run.All().find("Game: pooled effect shown"), std::string::npos) << run.All();
  EXPECT_NE(run.All().find("Game: pooled effect returned to its pool"), std::string::npos) << run.All();
}

// A running game (no frame limit) stops cleanly on an interrupt.
TEST_F(RunCommand, AnInterruptEndsARunningGameCleanly) {
  DemoServer server;
  Cove run(dir, RunArgs(dir, (kDemo / "v1000/package").string(), server.Url(), "info"));
  ASSERT_TRUE(run.WaitForOutput("Game: loading screen hidden")) << run.All();
  run.Signal(SIGINT);
  EXPECT_EQ(run.Wait(20), 0) << run.All();
  EXPECT_NE(run.All().find("cove: stopping (interrupt)"), std::string::npos) << run.All();
  EXPECT_NE(run.All().find("~GameManager was destroyed"), std::string::npos) << "the quit hooks ran";
}

// A --script stuck in a loop (it runs as a coroutine) is stopped by the first request, and
// the run ends with its failure.
TEST_F(RunCommand, AnInterruptStopsARunScriptStuckInALoop) {
  if (!kStopsReachCompiledLoops) GTEST_SKIP() << "the thread sanitizer holds signals back from code LuaJIT compiled";
  WriteFile(dir / "stuck.lua", "print('play: looping') while true do end\n");
  Cove run(dir, RunArgs(dir, (kDemo / "v1000/package").string(), "http://127.0.0.1:1/", "info") + " --script " +
                    dir / "stuck.lua");
  ASSERT_TRUE(run.WaitForOutput("play: looping")) << run.All();
  run.Signal(SIGTERM);
  EXPECT_EQ(run.Wait(20), 1) << run.All();
  EXPECT_NE(run.Err().find("cove run: the run script failed: interrupted"), std::string::npos) << run.All();
}

// The run's limit stops a --script that never yields as a stop request does, and the run ends
// with the script's failure; one that catches the stop and keeps looping ends the process.
TEST_F(RunCommand, TheRunsLimitStopsARunScriptStuckInALoop) {
  if (!kStopsReachCompiledLoops) GTEST_SKIP() << "the thread sanitizer holds signals back from code LuaJIT compiled";
  const struct {
    const char* limit;
    const char* loop;
    const char* says;
  } cases[] = {
      {"--seconds 3", "while true do end",
       "cove run: the run script failed: interrupted: the script held its frame past the run's --seconds limit"},
      {"--frames 100", "while true do end",
       "cove run: the run script failed: interrupted: the script held its frame past the run's --frames limit"},
      {"--seconds 2", "while true do pcall(function() while true do end end) end",
       "cove run: the run script kept running after it was stopped (the script held its frame past the run's "
       "--seconds limit); quitting at once"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit + std::string(" ") + c.loop);
    WriteFile(dir / "stuck.lua", std::string("print('play: looping') ") + c.loop + "\n");
    Cove run(dir, RunArgs(dir, (kDemo / "v1000/package").string(), "http://127.0.0.1:1/", "info") + " --script " +
                      dir / "stuck.lua " + c.limit);
    EXPECT_EQ(run.Wait(30), 1) << run.All();
    EXPECT_NE(run.All().find("play: looping"), std::string::npos) << run.All();
    EXPECT_NE(run.Err().find(c.says), std::string::npos) << run.All();
  }
}

void SetWritable(const fs::path& root, bool writable) {
  const auto write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  const auto how = writable ? fs::perm_options::add : fs::perm_options::remove;
  fs::permissions(root, write, how);
  for (auto& e : fs::recursive_directory_iterator(root)) fs::permissions(e.path(), write, how);
}

// Runs as a user without the right to write where the test made the data directory read-only
// (root writes anyway), keeping the output and the persistent folder writable.
std::string AsUnprivilegedUser(const TempDir& dir) {
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  fs::create_directories(dir.path() / "persistent");
  SetWritable(dir.path() / "persistent", true);
  return geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
}

// Each way a run ends without the game's scripts: status 1 and the cause as the last line,
// with the system's error in the log where a write or a copy failed.
TEST_F(RunCommand, RunsThatNeverStartTheScriptsEndWithTheirCause) {
  TempDir empty;
  WriteFile(empty.path() / "readme.txt", "not a package");
  TempDir incomplete;  // a package with a script bundle missing
  fs::copy(kDemo / "v1000/package", incomplete.path(), fs::copy_options::recursive);
  fs::remove(incomplete.path() / "lua/lua_logic.assetbundle");
  struct Case {
    const char* what;
    std::string package;
    std::string extra;
    const char* lastLine;
    std::function<std::string(const TempDir&)> prepare = nullptr;  // returns a runner
    const char* logged = "";
  };
  const std::string package = (kDemo / "v1000/package").string();
  for (const Case& c :
       {Case{"not a package", empty.str(), "", "no built-in \"UILoading\" template"},
        Case{"too few frames", package, " --frames 2", "the run ended before the update"},
        Case{"a data directory with files the shell did not make", package, "", "refusing to empty the data directory ",
             [](const TempDir& d) {
               WriteFile(d.path() / "data/notes.txt", "someone's work");
               return std::string();
             }},
        Case{"content packed with another key", package, "", "Main.lua did not run",
             [](const TempDir&) { return std::string("env COVE_PASSWORD=abcdefgh "); },
             "was it packed with another script-bundle key? see COVE_PASSWORD"},
        Case{"package files missing", incomplete.str(), "",
             "unpacking the package failed: lua/lua_logic.assetbundle: cannot copy "},
        Case{"the data directory read-only after unpacking", package, "", "did not run",
             [&](const TempDir& d) {
               Cove first(d, RunArgs(d, package, "http://127.0.0.1:1/") + " --frames 120");
               EXPECT_EQ(first.Wait(), 0) << first.All();
               SetWritable(d.path() / "data", false);
               return AsUnprivilegedUser(d);
             },
             "Permission denied"}}) {
    SCOPED_TRACE(c.what);
    if (fs::exists(dir.path() / "data")) SetWritable(dir.path() / "data", true);
    fs::remove_all(dir.path() / "data");
    const std::string runner = c.prepare ? c.prepare(dir) : "";
    Cove run(dir, RunArgs(dir, c.package, "http://127.0.0.1:1/") + c.extra, runner);
    EXPECT_EQ(run.Wait(), 1) << run.All();
    EXPECT_NE(run.LastLine().find("cove run: the game's scripts did not start: "), std::string::npos) << run.Err();
    EXPECT_NE(run.LastLine().find(c.lastLine), std::string::npos) << run.Err();
    EXPECT_NE(run.All().find(c.logged), std::string::npos) << run.All();
  }
  SetWritable(dir.path() / "data", true);
}

// A file that does not verify opens the retry dialog. Headless it is printed; without a
// terminal nobody can answer and the run ends; --yes retries up to its limit.
TEST_F(RunCommand, TheRetryDialogIsPrintedAndAnsweredByYes) {
  DemoServer server;
  server.Break("1000/vrn_res/vrn_event.png");
  const std::string package = (kDemo / "v1000/package").string();
  {
    Cove run(dir, RunArgs(dir, package, server.Url()));
    EXPECT_EQ(run.Wait(), 1) << run.All();
    EXPECT_NE(run.Err().find("loading screen dialog: 连接服务器失败，请检查当前网络状态。（3）"), std::string::npos)
        << run.Err();
    EXPECT_NE(run.LastLine().find("nobody can answer it"), std::string::npos) << run.Err();
    EXPECT_NE(run.LastLine().find("--yes"), std::string::npos) << run.Err();
  }
  fs::remove_all(dir.path() / "data");
  {
    Cove run(dir, RunArgs(dir, package, server.Url()) + " --yes");
    EXPECT_EQ(run.Wait(), 1) << run.All();
    EXPECT_NE(run.Err().find("--yes: retry 3 of 3"), std::string::npos) << run.Err();
    EXPECT_NE(run.LastLine().find("still fails after 3 retries"), std::string::npos) << run.Err();
  }
  server.Break("");  // the server mended: one retry is enough
  fs::remove_all(dir.path() / "data");
  {
    Cove run(dir, RunArgs(dir, package, server.Url()) + " --yes --frames 240");
    EXPECT_EQ(run.Wait(), 0) << run.All();
  }
}

// An interrupt stops a script stuck in a loop with a Lua error, and the run quits cleanly;
// a second one, when the script swallows the first, ends the process at once.
// The loop may sit in a coroutine: a hook set on the main thread alone never reaches it.
TEST(StopRequests, InterruptStopsAStuckScriptThenASecondOneQuits) {
  if (!kStopsReachCompiledLoops) GTEST_SKIP() << "the thread sanitizer holds signals back from code LuaJIT compiled";
  TempDir dir;
  const struct {
    const char* stuck;
    int status;
    const char* says;
  } cases[] = {
      {"while true do end", 1, "interrupted: the program was asked to stop"},
      {"coroutine.wrap(function() while true do end end)()", 1, "interrupted: the program was asked to stop"},
      {"local co = coroutine.wrap(function() coroutine.yield() while true do end end) co() co()", 1,
       "interrupted: the program was asked to stop"},
      // Caught, and the script ends on its own: still not a success.
      {"print(coroutine.resume(coroutine.create(function() while true do end end)))", 128 + SIGINT,
       "the script ended after a stop request (interrupt)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stuck);
    WriteFile(dir / "stuck.lua", std::string("io.write('looping\\n') io.stdout:flush() ") + c.stuck + "\n");
    Cove exec(dir, "exec --data '" + dir / "data" + "' " + dir / "stuck.lua");
    ASSERT_TRUE(exec.WaitForOutput("looping"));
    exec.Signal(SIGINT);
    EXPECT_EQ(exec.Wait(20), c.status) << exec.All();
    EXPECT_NE(exec.All().find(c.says), std::string::npos) << exec.All();
  }
  WriteFile(dir / "stubborn.lua",
            "io.write('looping\\n') io.stdout:flush()\n"
            "while true do\n"
            "  local ok, why = pcall(function() while true do end end)\n"
            "  io.write('caught: ', tostring(why), '\\n') io.stdout:flush()\n"
            "end\n");
  {
    Cove exec(dir, "exec --data '" + dir / "data" + "' " + dir / "stubborn.lua");
    ASSERT_TRUE(exec.WaitForOutput("looping"));
    exec.Signal(SIGTERM);
    ASSERT_TRUE(exec.WaitForOutput("caught: ")) << exec.All();
    EXPECT_EQ(exec.Wait(0), -1) << "the script caught the first one and runs on";
    exec.Signal(SIGTERM);
    EXPECT_EQ(exec.Wait(20), 128 + SIGTERM) << exec.All();
    EXPECT_NE(exec.Err().find("second stop request"), std::string::npos) << exec.Err();
  }
}

TEST(ExecEnvironment, StrictGlobalsDoNotBreakTheHost) {
  TempDir dir;
  WriteFile(dir / "strict.lua", R"(
    setmetatable(_G, {
      __index = function(_, k) error("undefined global " .. tostring(k), 2) end,
      __newindex = function(_, k) error("assignment to undeclared global " .. tostring(k), 2) end,
    })
    Engine.Step(3)   -- the host looks up Update and LateUpdate every frame
    io.write("still here\n")
  )");
  testing_support::ExecResult r = testing_support::RunCoveExec(dir, "strict.lua");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("still here"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(r.err.find("PANIC"), std::string::npos) << r.err;
}

// The desktop counts as a phone unless told otherwise; a pad's size and dpi still make a pad.
TEST(ExecEnvironment, ScreenFlagsAndThePadRule) {
  TempDir dir;
  WriteFile(dir / "screen.lua", R"(
    io.write(KvUtil.Flag_PadScreen() and "pad" or "phone")
  )");
  struct Case {
    const char* flags;
    const char* shape;
  };
  for (const Case& c : {Case{"", "phone"}, Case{"--screen 1080x2160 --dpi 400", "phone"},
                        Case{"--screen 2048x1536 --dpi 264", "pad"}, Case{"--screen 1280x720 --dpi 96", "pad"}}) {
    testing_support::ExecResult r = testing_support::RunCoveExec(dir, "screen.lua", c.flags);
    EXPECT_EQ(r.status, 0) << c.flags << ": " << r.err;
    EXPECT_NE(r.out.find(c.shape), std::string::npos) << c.flags << ": " << r.out;
  }
  for (const char* bad : {"--screen 1080", "--screen 0x5", "--screen axb", "--dpi 0"}) {
    testing_support::ExecResult r = testing_support::RunCoveExec(dir, "screen.lua", bad);
    EXPECT_NE(r.status, 0) << bad;
  }
}

// With a content tree, bundle code can be tried out: the loader is there with its manifest.
TEST(ExecEnvironment, BundleLoaderIsReadyWithAPackage) {
  const fs::path package = kDemo / "v1000/package";
  if (!fs::exists(package)) GTEST_SKIP() << "the demo content is not built (target demo_content)";
  TempDir dir;
  WriteFile(dir / "bundles.lua", R"(
    assert(KvAssetCacheMgr.AssetMgr ~= nil, "no loader")
    local got
    KvAssetCacheMgr.Instance:LoadSceneObject("ui_main", "MainPanel", function(p) got = p end)
    for i = 1, 120 do if got then break end Engine.Step(1) end
    io.write(got and "loaded" or "not loaded")
  )");
  testing_support::ExecResult r =
      testing_support::RunCoveExec(dir, "bundles.lua", "--package '" + package.string() + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("loaded"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(r.out.find("not loaded"), std::string::npos) << r.out << r.err;
}

}  // namespace
