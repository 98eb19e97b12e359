// `cove exec` as game teams use it: the built binary runs a script that steps frames.
#include <gtest/gtest.h>

#include <cstdlib>

#include "lua/compat.h"
#include "support/cove_exec.h"
#include "support/test_dirs.h"

namespace {

using testing_support::kDemoPackage;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

using testing_support::ExecResult;

// Runs the built binary on small Lua scripts written into a temporary directory and judges each
// run from outside, by exit status, standard error and files left behind. Most checks sit inside
// the scripts: a failed one raises a Lua error, which ends the process with status 1, so scripts
// pick other codes to show they got to their end. Exec passes its last argument on as the script's
// own arguments and leaves the host's flags empty; tests that need flags call RunCoveExec
// directly. Each script, and any helper it requires, has to be written before the run that uses
// it.
ExecResult Exec(const TempDir& dir, const std::string& script, const std::string& args = "") {
  return testing_support::RunCoveExec(dir, script, "", args);
}

TEST(ExecCommandTest, RunsAScriptThatStepsFramesAndReturnsItsStatus) {
  TempDir dir;
  // The level 2 given to error blames the line that called check.eq, not this helper.
  WriteFile(dir / "helpers/check.lua", R"(
    local M = {}
    function M.eq(a, b, what) if a ~= b then error(what .. ": " .. tostring(a) .. " ~= " .. tostring(b), 2) end end
    return M
  )");
  // Step(30, 0.5) has to yield 30 ticks and 30 * 0.5 = 15.0 of game time. Destroy takes effect
  // only at the end of a frame, so one more Step comes before IsNull. The buffer's "\2\0ab" is a
  // two-byte length, low byte first, then the text.
  WriteFile(dir / "steps.lua", R"(
    local check = require "helpers.check"
    local want = tonumber(arg[3])
    check.eq(select('#', ...), 3, "varargs")
    check.eq(arg[1] .. " " .. arg[2], "--data --help", "options after the script are its own")
    local obj = SceneObject.New("mover")
    ticks = 0
    function Update(dt) ticks = ticks + 1 end   -- called by the host's per-frame driver
    Engine.Step(30, 0.5)
    check.eq(Engine.frameCount, 30, "frames")
    check.eq(ticks, 30, "per-frame calls")
    check.eq(Engine.time, 15.0, "game time")
    Engine.Step()
    check.eq(Engine.frameCount, 31, "one more frame")
    obj.transform.localPosition = Vector3.New(1, 2, 3) * 2
    check.eq(obj.transform.localPosition.z, 6.0, "position")
    SceneObject.Destroy(obj)
    Engine.Step(1, 0.1)
    check.eq(obj:IsNull(), true, "destroyed at the end of the frame")
    local b = ByteBuffer.New(); b:WriteString("ab")
    check.eq(b:ToBytes(), "\2\0ab", "byte buffer")
    check.eq(Util.CallMethod("helpers", "nothing"), nil, "missing function")
    os.exit(want)
  )");
  // The script gets "--data", "--help" and "7" as arg[1] to arg[3], and turns the last into its
  // exit status.
  ExecResult r = Exec(dir, "steps.lua", "--data --help 7");
  EXPECT_EQ(r.status, 7) << r.err;
  EXPECT_EQ(r.err, "");

  WriteFile(dir / "ends.lua", "Engine.Step(2)");
  EXPECT_EQ(Exec(dir, "ends.lua").status, 0);

  // os.exit(code, true) closes the state first: finalizers and to-be-closed variables run.
  // (LuaJIT has no to-be-closed variables, and runs __gc of userdata only.)
  const std::string note = R"(
    local out = arg[1]
    local function note(what) local f = io.open(out, "a") f:write(what, "\n") f:close() end
  )";
  // `kept` is a global, so it stays reachable and its finalizer can run only when the state
  // closes. The guard must still be in scope when os.exit is called, hence the do block around
  // both.
  WriteFile(dir / "closes.lua", note + (lua::kLuaJit ? R"(
    kept = newproxy(true)
    getmetatable(kept).__gc = function() note("collected") end
    os.exit(4, true)
  )"
                                                     : R"(
    kept = setmetatable({}, {__gc = function() note("collected") end})
    do
      local guard <close> = setmetatable({}, {__close = function() note("closed") end})
      os.exit(4, true)
    end
  )"));
  ExecResult closed = Exec(dir, "closes.lua", dir / "notes.txt");
  EXPECT_EQ(closed.status, 4) << closed.err;
  // The notes are appended, so the file also proves the order: to-be-closed variables first, then
  // finalizers.
  EXPECT_EQ(ReadFile(dir.path() / "notes.txt"), lua::kLuaJit ? "collected\n" : "closed\ncollected\n");
}

TEST(ExecCommandTest, UncaughtErrorsExitWithOneAndATraceback) {
  TempDir dir;
  WriteFile(dir / "fails.lua", "local function deep() error('no luck') end\nEngine.Step(1)\ndeep()\n");
  ExecResult r = Exec(dir, "fails.lua");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("fails.lua:1: no luck"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("stack traceback:"), std::string::npos) << r.err;
  // The two Lua implementations describe a local function differently in a traceback.
  EXPECT_NE(r.err.find(lua::kLuaJit ? "in function 'deep'" : "in local 'deep'"), std::string::npos) << r.err;

  WriteFile(dir / "typo.lua", "Engine.Step('many')");
  r = Exec(dir, "typo.lua");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("bad argument #1 to 'Engine.Step'"), std::string::npos) << r.err;

  EXPECT_EQ(Exec(dir, "missing.lua").status, 1);
}

TEST(ExecCommandTest, WithManagersAScriptMakesPanelsAndPoolsWithoutAServer) {
  const std::string& package = kDemoPackage;
  TempDir dir;
  // Gives 3 only if both managers are nil, otherwise 4; neither can be mistaken for a plain
  // success or an uncaught error.
  WriteFile(dir / "bare.lua",
            "os.exit(LuaHelper.GetPoolManager() == nil and LuaHelper.GetPanelManager() == nil and 3 or 4)");
  EXPECT_EQ(testing_support::RunCoveExec(dir, "bare.lua", "--package " + package).status, 3)
      << "without the flag only the Lua host starts";

  // stepUntil also returns when its 20 seconds run out, so the checks after the second wait decide
  // whether panel and burst really came. With one burst handed out, one must remain on the pool's
  // stack.
  WriteFile(dir / "managers.lua", R"(
    local function check(ok, what) if not ok then error(what, 2) end end
    check(LuaHelper.GetSoundManager() and LuaHelper.GetUIManager() and LuaHelper.GetResManager(), "managers")
    check(LuaHelper.GetNetManager() == nil, "no network")
    local pools, panels = LuaHelper.GetPoolManager(), LuaHelper.GetPanelManager()
    local panel, burst, font, sprite
    -- As the game does before its first panel: the panel's font and pictures open first.
    Engine.Step(2)
    KvAssetCacheMgr.Instance:LoadFont("font_main", "msyh", function(f) font = f end)
    KvAssetCacheMgr.Instance:LoadSprite("tex_common", "button", function(s) sprite = s end)
    -- The bundles open on loader threads: frames until they are there (a headless frame
    -- nobody reads is quick), within a bound of real time.
    local function stepUntil(done)
      local deadline = os.time() + 20
      while not done() and os.time() < deadline do Engine.Step(1) end
    end
    stepUntil(function() return font and sprite end)
    panels:CreatePanel("Login", function(p) panel = p end)
    pools:LuaGetPool("fx_burst", "Burst", 2, 8, function(b) burst = b end)
    stepUntil(function() return panel and burst end)
    check(panel and panel.transform.parent.sceneObject.name == "UINormalRoot", "the login panel under the normal layer root")
    check(burst and burst.activeSelf and #pools:GetPool("fx_burst").availableObjStack == 1, "a burst from its pool")
    os.exit(5)
  )");
  ExecResult r = testing_support::RunCoveExec(dir, "managers.lua", "--managers --package " + package);
  EXPECT_EQ(r.status, 5) << r.out << r.err;
  EXPECT_EQ(r.err, "") << "an offline start has nothing to warn about";
}

// The network's, the window's, the fonts' and the sound files' libraries (and the dozens they
// bring) are loaded by the first request, window, font or sound, not by every start: a script
// that hashes a file maps none of them.
TEST(ExecCommandTest, AScriptThatHashesAFileLoadsNoLibraryItDoesNotUse) {
  TempDir dir;
  WriteFile(dir / "data.bin", std::string(3 << 20, 'x'));
  // A wrong digest exits with 2, a loaded library raises an error and gives 1. The process map is
  // read after hashing, so it would show anything the hashing itself pulled in.
  WriteFile(dir / "hash.lua", R"(
    if Util.md5file(arg[1]) ~= arg[2] then os.exit(2) end
    local maps = io.open("/proc/self/maps"):read("a")
    for _, lib in ipairs({"libcurl", "libSDL2", "libfreetype", "libsndfile"}) do
      if maps:find(lib, 1, true) then error(lib .. " is loaded") end
    end
  )");
  ExecResult r = Exec(dir, "hash.lua", dir / "data.bin" + " c1887f0c970afa48194adf7f5c504696");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

}  // namespace
