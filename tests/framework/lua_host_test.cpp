// The Lua host with the demo's packed script bundles in a real data directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "framework/app_const.h"
#include "framework/app_facade.h"
#include "framework/encrypt_util.h"
#include "framework/lua_helper.h"
#include "framework/lua_manager.h"
#include "framework/main.h"
#include "framework/manager_name.h"
#include "framework/network_manager.h"
#include "framework/util.h"
#include "pack/pack_scripts.h"
#include "support/lua_text.h"
#include "support/test_dirs.h"

using namespace Tessel;
namespace fs = std::filesystem;

namespace {

// Runs the Lua host on script files in a temporary data directory and checks loading, faults,
// frame and focus events, the classes scripts reach, and reloading. A test lays bundles or loose
// files, registers the host, starts it where needed, and reads the outcome as text from Lua
// expressions, from the log or from C++ settings. AppConst is shared by both sides, so a value
// written in Lua is read back in C++. Bundles must be in place before the host opens them, and
// script functions before the C++ calls that reach for them.
engine::EngineOptions WithDataDirectory(const std::string& dir) {
  engine::EngineOptions o;
  o.platform.dataDirectory = dir;
  return o;
}

class LuaHost : public ::testing::Test {
 protected:
  // The engine member exists by the time this body runs, so the scene can take the object.
  // AppConst is static and outlives a test: one test sets the user id to 42, which would otherwise
  // show up in the keys of the next.
  LuaHost() {
    AppConst::LoadSettings();
    AppConst::UserId.clear();
    engine.scene().Create("GameManager");
  }
  // The body of a destructor runs before the members go, so the managers are shut down while the
  // engine and the data directory still exist.
  ~LuaHost() override { AppFacade::Shutdown(); }

  // The demo's packed scripts laid into the data directory: the build's own bundles
  // (target demo_scripts) when they are there and made with this key, else packed here
  // the same way.
  void LayDemoBundles() {
    const fs::path built = fs::path(COVE_BINARY_DIR) / "demo/scripts/lua";
    // One built bundle alone is not enough: without both, the whole set is packed from the
    // sources.
    if (!std::getenv("COVE_PASSWORD") && fs::exists(built / "lua.assetbundle") &&
        fs::exists(built / "lua_logic.assetbundle")) {
      fs::create_directories(data / "lua");
      for (const char* name : {"lua.assetbundle", "lua_logic.assetbundle"})
        fs::copy_file(built / name, fs::path(data / "lua") / name);
      return;
    }
    pack::PackScriptsReport report;
    std::string error;
    // ASSERT leaves only this helper, so a failed packing is recorded while the calling test goes
    // on.
    ASSERT_TRUE(pack::PackScripts(fs::path(COVE_SOURCE_DIR) / "content/demo/lua", data.path(), AppConst::password,
                                  report, error))
        << error;
  }

  // Eval calls this each time, so adding the manager again must keep the one already there; a new
  // one would lose the state the test has set up. It also means that a test can start with Eval or
  // Host() alone.
  LuaManager& Host() {
    facade.AddManager<LuaManager>(ManagerName::Lua);
    return *LuaManager::Instance();
  }

  // Evaluates a Lua expression in the host's state, as text.
  std::string Eval(const std::string& expr) {
    // Lua's load compiles the text into a function without running it. For "Game.count" the chunk
    // is "return tostring(Game.count)", and tostring drops all but the first of several values.
    auto r = Host().CallFunction("load", {lua::Value("return tostring(" + expr + ")")});
    // On a syntax error load returns nil and a message instead of a function, and nil is no
    // reference. "<no chunk>" thus means that the expression did not compile, "<error>" that it
    // failed while running or gave nothing.
    if (!r || r->empty() || !(*r)[0].isRef()) return "<no chunk>";
    lua::Function chunk(*(*r)[0].AsRef());
    auto out = chunk.CallValues({});
    return out && !out->empty() ? (*out)[0].AsString() : "<error>";
  }

  // Members are built in this order and destroyed in reverse: the directory must exist before the
  // engine is given its path, and it is removed after the engine is gone.
  testing_support::TempDir data;
  engine::Engine engine{WithDataDirectory(data.str())};
  // The comma runs Shutdown first and then binds the new instance, so no manager of an earlier
  // test is carried over.
  AppFacade& facade = (AppFacade::Shutdown(), AppFacade::Instance());
};

TEST_F(LuaHost, StartsTheDemoFromItsScrambledBundles) {
  LayDemoBundles();
  engine::LogCapture log;
  LuaManager& host = Host();
  facade.AddManager<NetworkManager>(ManagerName::Network);

  host.InitStart();
  EXPECT_TRUE(host.DoFile("Logic/Network"));
  EXPECT_TRUE(host.DoFile("Logic/Game"));
  EXPECT_TRUE(host.DoFile("Logic/Account"));
  // This comes after the modules have run: calling a Lua function that does not exist yet is no
  // error, so a start sent too early could pass unnoticed.
  facade.GetManager<NetworkManager>(ManagerName::Network)->OnInit();

  EXPECT_TRUE(log.Contains("Main: scripts started (windows)"));
  EXPECT_EQ(Eval("MainStarted"), "true");
  EXPECT_EQ(Eval("Network.started"), "true");
  EXPECT_EQ(Eval("Network.dataPath"), Util::DataPath()) << "tdr knows the data directory";
  // The message is built only when the check fails, so there is a first error for [0] to name.
  EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty()) << log.Texts(engine::LogLevel::Error)[0];

  // The scripts came from the unscrambled bundles, registered under their short names;
  // no loose script exists in the data directory.
  std::vector<std::string> names;
  for (auto& [name, b] : host.searcher().bundles()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"lua", "lua_logic"}));
  EXPECT_TRUE(fs::exists(data / "lua/lua_logic.bytes"));
  // A zip file begins with "PK", so these two bytes show that the copy on disk is no longer
  // scrambled.
  EXPECT_EQ(testing_support::ReadFile(data / "lua/lua_logic.bytes").substr(0, 2), "PK");
  EXPECT_FALSE(fs::exists(data / "lua/Main.lua"));

  auto result = Util::CallMethod("Game", "OnInitOK");
  ASSERT_TRUE(result) << "a function that returns nothing gives an empty list, not none";
  EXPECT_TRUE(result->empty());
  EXPECT_EQ(Eval("Game.ready"), "true");
}

TEST_F(LuaHost, OpensListedBundlesSkippingMissingAndBrokenOnes) {
  LayDemoBundles();
  testing_support::WriteFile(data / "lua/lua_ui_bag.assetbundle", "not a bundle at all");
  // A zip without an index, scrambled as the packer would.
  std::string unindexed = testing_support::ReadFile(data / "lua/lua.assetbundle");
  // XOR with the same key undoes itself, so the first call uncovers the zip and the second, after
  // the edit, scrambles it again.
  EncryptUtil::packXor(unindexed, nullptr);
  // A zip holds an entry's name both before its data and in the directory at its end, hence the
  // loop. Both names have 10 characters, so the offsets stored in the zip stay right, and the new
  // name does not contain the old one, so the loop ends.
  for (size_t at; (at = unindexed.find("index.json")) != std::string::npos;) unindexed.replace(at, 10, "indey.json");
  EncryptUtil::packXor(unindexed, nullptr);
  testing_support::WriteFile(data / "lua/lua_ui_chat.assetbundle", unindexed);
  // This bundle is sound but its name is not on the list: it must be neither opened nor reported.
  fs::copy_file(data / "lua/lua_logic.assetbundle", data / "lua/lua_unlisted.assetbundle");

  engine::LogCapture log;
  LuaManager& host = Host();
  host.OpenScriptBundles();
  std::vector<std::string> names;
  for (auto& [name, b] : host.searcher().bundles()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"lua", "lua_logic"}));
  auto errors = log.Texts(engine::LogLevel::Error);
  // Only the two broken bundles are reported, in the order of the list. Of the 36 listed names two
  // open and two are broken, so the other 32 are missing files passed over in silence.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("lua_ui_bag.assetbundle"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("lua_ui_chat.assetbundle"), std::string::npos) << errors[1];
  EXPECT_EQ(LuaManager::ScriptBundleNames().size(), 36u);
}

TEST_F(LuaHost, ScriptFaultsAreLoggedAndTheFrameLoopGoesOn) {
  testing_support::WriteFile(data / "lua/Bad.lua", "function Broken( end");
  testing_support::WriteFile(data / "lua/Faulty.lua",
                             "Faulty = {}\nfunction Faulty.Go(x) error('went wrong with ' .. x) end");
  LuaManager& host = Host();
  host.searcher().AddFolder(data / "lua");  // the lua/ tree, outside bundle mode

  engine::LogCapture log;
  EXPECT_FALSE(host.CallFunction("Nothing.Here"));
  EXPECT_FALSE(host.CallFunction("Network.Start"));
  EXPECT_TRUE(log.Lines().empty()) << "a missing function is no error";

  EXPECT_FALSE(host.DoFile("Bad"));
  EXPECT_TRUE(log.Contains("Bad.lua:1:"));
  EXPECT_FALSE(host.DoFile("Logic/Missing"));
  EXPECT_TRUE(log.Contains("cannot run 'Logic/Missing'"));
  // A name that climbs out of the script folders is refused as a name, which gives another message
  // than a module that was looked for and not found.
  EXPECT_FALSE(host.DoFile("../secret"));
  EXPECT_TRUE(log.Contains("refused module name '../secret'"));

  ASSERT_TRUE(host.DoFile("Faulty"));
  // The errors of the failed loads above are dropped, so the count of one below belongs to this
  // fault alone.
  log.Clear();
  EXPECT_FALSE(host.CallFunction("Faulty.Go", {lua::Value("x7")}));
  ASSERT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
  EXPECT_NE(log.Texts(engine::LogLevel::Error)[0].find("went wrong with x7"), std::string::npos);
  EXPECT_NE(log.Texts(engine::LogLevel::Error)[0].find("stack traceback:"), std::string::npos);
  engine.StepFrames(3, 0.1f);
  EXPECT_EQ(engine.time().frameCount, 3);
}

TEST_F(LuaHost, DrivesScriptsEachFrameAndHearsFocusAndQuit) {
  LayDemoBundles();
  LuaManager& host = Host();
  host.InitStart();
  host.DoFile("Logic/Network");
  facade.AppGameManager()->AddComponent<Main>();
  engine::LogCapture log;
  engine.SendFocus(false);
  engine.SendFocus(true);
  // Four steps of 0.25 add up to exactly 1 in binary, so the text compares without rounding. Lua
  // 5.4 prints such a float as 1.0 and LuaJIT as 1, hence AsPrinted.
  engine.StepFrames(4, 0.25f);
  EXPECT_EQ(Eval("ScriptSeconds()"), testing_support::AsPrinted("1.0"));
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "后台"));
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "前台"));
  engine.SendQuit();
  // The events are joined in the order they came, so this checks their sequence too: focus lost,
  // focus back, quit.
  EXPECT_EQ(Eval("table.concat(Network.events, ',')"), "BackKickoutNet,FocusCheckNet,kickout");
}

TEST_F(LuaHost, ScriptsSeeTheFrameworkClasses) {
  LayDemoBundles();
  LuaManager& host = Host();
  facade.AddManager<NetworkManager>(ManagerName::Network);
  host.InitStart();
  // The short takes 2 bytes, the int 4 and the float 4, which makes the 10 before the colon; the
  // values read back, 1, 1 and 1.0, follow without separators as 111.0.
  EXPECT_EQ(Eval("(function() local b = ByteBuffer.New(); b:WriteShort(1); b:WriteInt(1); b:WriteFloat(1.0)\n"
                 "local s = b:ToBytes(); local r = ByteBuffer.New(s)\n"
                 "return #s .. ':' .. r:ReadShort() .. r:ReadInt() .. r:ReadFloat() end)()"),
            testing_support::AsPrinted("10:111.0"));
  // GetKey puts the user id into the key, so the result shows that the assignment in Lua reached
  // the C++ setting before the call.
  EXPECT_EQ(Eval("(function() AppConst.UserId = '42'; return Util.GetKey('FirstStart') end)()"),
            "cove_game_42_FirstStart");
  EXPECT_EQ(AppConst::UserId, "42");
  EXPECT_EQ(Eval("AppConst.ExtName .. AppConst.AppName"), ".assetbundlecove_game");
  EXPECT_EQ(Eval("LuaHelper.GetPanelManager()"), "nil");
  EXPECT_EQ(Eval("LuaHelper.GetNetManager():IsNull()"), "false");
  EXPECT_EQ(Eval("Tessel.LuaHelper == LuaHelper"), "true");
  EXPECT_EQ(Eval("Util.CallMethod('Main', 'Nothing')"), "nil");
  // Results come back as a list counted from 1, so [1] is the maximum itself.
  EXPECT_EQ(Eval("Util.CallMethod('math', 'max', 3, 9)[1]"), "9");
  // A manager's cached accessors, and the host reached through them.
  EXPECT_EQ(Eval("LuaHelper.GetNetManager().NetManager == LuaHelper.GetNetManager()"), "true");
  EXPECT_EQ(Eval("LuaHelper.GetNetManager().ResManager == nil and LuaHelper.GetNetManager().ObjPoolManager == nil"),
            "true")
      << "not registered here";
  // Game is cleared first, so a table afterwards proves that DoFile ran the module's code again; a
  // missing module gives false and raises nothing.
  EXPECT_EQ(Eval("(function() local h = LuaHelper.GetNetManager().LuaManager; Game = nil\n"
                 "  local ok, missing = h:DoFile('Logic/Game'), h:DoFile('Logic/NoSuchModule'); h:LuaGC()\n"
                 "  return tostring(ok) .. tostring(missing) .. type(Game) end)()"),
            "truefalsetable");
  // Reading an int from an empty buffer fails in C++; the failure must arrive as a Lua error that
  // pcall can catch and that names the method.
  EXPECT_NE(Eval("(function() local ok, e = pcall(function() ByteBuffer.New():ReadInt() end) return e end)()")
                .find("ByteBuffer:ReadInt:"),
            std::string::npos);

  // Memory clean-up runs a full Lua collection while the host is registered.
  ASSERT_TRUE(host.state()->DoString(testing_support::kGcSentinelLua));
  // The chunk keeps no reference to the sentinel, so a full collection runs its callback and gone
  // goes from 0 to 1.
  ASSERT_TRUE(host.state()->DoString("gone = 0; GcSentinel(function() gone = gone + 1 end)"));
  Util::ClearMemory();
  EXPECT_EQ(Eval("gone"), "1");
}

// Every constant and setting of AppConst, every Util service and every ByteBuffer encoding
// as a script reaches it; settings written by a script are the ones the shell reads.
TEST_F(LuaHost, ScriptsReachEveryConstantUtilityAndEncoding) {
  // No bundles are laid and InitStart is not called: the framework classes must be there as soon
  // as the host is registered.
  Host();
  testing_support::WriteFile(fs::path(Util::DataPath()) / "version.txt", "1007|1000");
  testing_support::WriteFile(fs::path(Util::DataPath()) / "buildversion.txt", "b-42");
  struct Case {
    std::string expr, want;
  } cases[] = {
      {"AppConst.OuterMode", "true"},
      {"AppConst.TemplateLoad or AppConst.DebugMode or AppConst.PrintLog or AppConst.OutWebMode", "false"},
      {"AppConst.ExampleMode or AppConst.UpdateMode or AppConst.LuaByteMode", "false"},
      {"AppConst.IsEncrypt or AppConst.IsEncryptNet", "false"},
      {"AppConst.LuaBundleMode", "true"},
      {"AppConst.TimerInterval .. ',' .. AppConst.GameFrameRate", "1,60"},
      {"AppConst.LogName .. '|' .. AppConst.FrameName .. '|' .. AppConst.LuaTempDir", "tmq||LuaTemp/"},
      {"AppConst.AppPrefix .. AppConst.AssetDirname", "cove_game_StreamingAssets"},
      {"AppConst.password", AppConst::password},
      {"AppConst.FrameworkRoot", AppConst::FrameworkRoot()},
      {"(function() AppConst.SocketPort = 8080; AppConst.SocketAddress = 'h'; AppConst.IsUpdate = false\n"
       "  return AppConst.SocketPort .. AppConst.SocketAddress .. tostring(AppConst.IsUpdate) end)()",
       "8080hfalse"},
      {"Util.AppContentPath()", Util::AppContentPath()},
      {"Util.getAppVersion()", Util::getAppVersion()},
      {"Util.getVersion() .. ' ' .. Util.getBuildVersion()", "1007|1000 b-42"},
      {"Util.CheckEnvironment()", "true"},
      {"type(Util.Now()) == 'number' and Util.Now() >= 0", "true"},
      {"(function() Util.SetString('k', 'v'); local a = Util.GetString('k'); Util.RemoveData('k')\n"
       "  return a .. '[' .. Util.GetString('k') .. ']' end)()",
       "v[]"},
      {"(function() Util.SetGCModle(false); local off = Util.isAutoGC; Util.ClearMemory(); Util.isAutoGC = true\n"
       "  return tostring(off) .. tostring(Util.isAutoGC) end)()",
       "falsetrue"},
      // Every encoding written by a script reads back in a script, and the raw bytes are
      // the documented ones (little-endian integers, big-endian floats, counted strings).
      {"(function() local w = ByteBuffer.New(nil)\n"
       "  w:WriteByte(200); w:WriteShort(65535); w:WriteInt(-2); w:WriteLong(-2^40); w:WriteFloat(1.0)\n"
       "  w:WriteDouble(-0.5); w:WriteString('ab'); w:WriteBytes('\\0x'); w:WriteBuffer('yz'); w:Flush()\n"
       "  local s = w:ToBytes(); w:Close()\n"
       "  local r = ByteBuffer.New(s)\n"
       "  local out = {#s, r:ReadByte(), r:ReadShort(), r:ReadInt(), r:ReadLong(), r:ReadFloat(), r:ReadDouble(),\n"
       "               r:ReadString(), #r:ReadBytes(), r:ReadBuffer()}\n"
       "  return table.concat(out, ' ') end)()",
       testing_support::AsPrinted("43 200 65535 -2 -1099511627776 1.0 -0.5 ab 2 yz")},
      {"(function() local w = ByteBuffer.New(); w:WriteDouble(1.0); w:WriteFloat(-2.0)\n"
       "  return (w:ToBytes():gsub('.', function(c) return string.format('%02x', c:byte()) end)) end)()",
       "3ff0000000000000c0000000"},
      {"select(2, pcall(function() local r = ByteBuffer.New('\\1'); r:ReadByte(); return r:ReadByte() end)) ~= nil",
       "true"},
  };
  // The cases share one Lua state and run in order. In the long encoding case the numbers take
  // 1+2+4+8+4+8 = 27 bytes, the three texts 6 and their counts 10, which gives the 43 printed
  // first.
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expr), c.want) << c.expr;
  EXPECT_EQ(AppConst::SocketPort, 8080);
  EXPECT_EQ(AppConst::SocketAddress, "h");
  EXPECT_FALSE(AppConst::IsUpdate) << "the update driver reads what the script wrote";
  // These settings are static and would stay changed after the test, so what the script wrote is
  // put back.
  AppConst::IsUpdate = true;
  AppConst::SocketPort = 0;
  AppConst::SocketAddress.clear();
}

// What scripts hand in is checked, not cut: a path ends at no zero byte, and an integer
// that does not fit the parameter is refused (a truncated one would write another value).
TEST_F(LuaHost, PathsWithZeroBytesAndIntegersOutOfRangeAreLuaErrors) {
  LayDemoBundles();
  Host().InitStart();
  testing_support::WriteFile(data.path() / "a", "abc");
  const std::string p = "Util.DataPath .. 'a'";
  // The digest of "abc" shows that the plain path works, so the refusals below come from the zero
  // byte and not from a wrong path.
  EXPECT_EQ(Eval("Util.md5file(" + p + ")"), "900150983cd24fb0d6963f7d28e17f72");
  const std::pair<std::string, std::string> cases[] = {
      {"Util.md5file(" + p + " .. '\\0x')", "holds a zero byte"},
      {"Util.lenOfFile(" + p + " .. '\\0x')", "holds a zero byte"},
      {"ByteBuffer.New():WriteInt(2^32 + 7)", "bad argument #1 to 'ByteBuffer:WriteInt' (4294967303 out of range"},
      {"ByteBuffer.New():WriteShort(70000)", "70000 out of range [0, 65535]"},
  };
  for (const auto& [call, want] : cases) {
    // After a failed pcall the second value is the message. If a call went through, its result
    // would stand here and the search would miss. 2^32 + 7 is 4294967303, which cut to 32 bits
    // would be written as 7.
    std::string err = Eval("select(2, pcall(function() return " + call + " end))");
    EXPECT_NE(err.find(want), std::string::npos) << call << " -> " << err;
  }
}

// A long the runtime's numbers hold exactly reads back as a number; one past them (LuaJIT's
// doubles end at 2^53) as its decimal digits, which WriteLong takes back: an id read from a
// message goes out again unchanged on both runtimes. A number LuaJIT cannot hold exactly is
// refused, never rounded.
TEST_F(LuaHost, LongsPastTheExactNumbersTravelAsDigits) {
  Host();
  // Writes the value, reads it, writes what was read and compares the bytes. The text holds the
  // type Lua was given, the digits and whether both buffers match, as in "number 9007199254740991
  // true".
  const std::string roundTrip =
      "(function(v) local w = ByteBuffer.New(); w:WriteLong(v); local r = ByteBuffer.New(w:ToBytes())\n"
      "  local got = r:ReadLong(); local again = ByteBuffer.New(); again:WriteLong(got)\n"
      "  local shown = type(got) == 'number' and string.format('%d', got) or got  -- all digits on LuaJIT too\n"
      "  return type(got) .. ' ' .. shown .. ' ' .. tostring(again:ToBytes() == w:ToBytes()) end)";
  struct Case {
    const char* value;
    const char* lua54;
    const char* luajit;
  } cases[] = {
      {"2^53 - 1", "number 9007199254740991 true", "number 9007199254740991 true"},
      {"-2^53 + 1", "number -9007199254740991 true", "number -9007199254740991 true"},
      {"'9007199254740993'", "number 9007199254740993 true", "string 9007199254740993 true"},
      {"'-9223372036854775808'", "number -9223372036854775808 true", "string -9223372036854775808 true"},
      {"2^53", "number 9007199254740992 true", "(9.007199254741e+15 is past +-2^53"},
      {"1.5", "(integer expected, got number)", "(integer expected, got number)"},
      {"'12x'", "(integer expected, got string)", "(integer expected, got string)"},
  };
  for (const Case& c : cases) {
    const std::string got = Eval("select(2, pcall(" + roundTrip + ", " + c.value + "))");
    // At 2^53 the runtimes part: Lua 5.4 turns the float into an exact 64-bit integer, while a
    // LuaJIT double of that value could also be 2^53 + 1 rounded, so it is refused.
    const std::string want = lua::kLuaJit ? c.luajit : c.lua54;
    // A wanted text that begins with a parenthesis is part of an error message and is searched
    // for; otherwise the whole result must match.
    if (want[0] == '(') {
      EXPECT_NE(got.find("bad argument #1 to 'ByteBuffer:WriteLong' " + want), std::string::npos) << c.value << got;
    } else {
      EXPECT_EQ(got, want) << c.value;
    }
  }
}

// Script bundles an update changed while the game runs: what changed and had run runs again
// in the same state, keeping what the modules hold; nothing runs unless all of it compiles.
TEST_F(LuaHost, ChangedScriptModulesRunAgainInTheRunningState) {
  testing_support::TempDir src;
  auto write = [&](const std::string& rel, const std::string& code) {
    testing_support::WriteFile(src.path() / rel, code);
  };
  auto game = [](const std::string& hello, const std::string& extra = "") {
    return "Game = Game or {count = 0}\nGame.count = Game.count + 1\n" + extra + "function Game.Hello() return '" +
           hello +
           "' end\n"
           "function Game.OnReload(modules) reloaded = table.concat(modules, ',') end\nreturn Game\n";
  };
  // Packs the edited sources over the bundles in the host's data directory, as an update would
  // while the game runs.
  auto pack = [&] {
    pack::PackScriptsReport report;
    std::string error;
    ASSERT_TRUE(pack::PackScripts(src.path(), data.path(), AppConst::password, report, error)) << error;
  };
  write("Main.lua", "function Main() end\n");
  write("Logic/Game.lua", game("old"));
  write("Logic/Store.lua", "return {v = 1}\n");
  // Packed but never loaded by the test, so a reload must list it as changed without running it.
  write("Logic/Unused.lua", "unusedRan = true\n");
  pack();
  LuaManager& host = Host();
  ASSERT_TRUE(host.InitStart());
  ASSERT_TRUE(host.DoFile("Logic/Game"));
  // require stores the returned table, so the reload has an old value that it must replace.
  ASSERT_EQ(Eval("require('Logic/Store').v"), "1");

  write("Logic/Game.lua", game("new"));
  write("Logic/Store.lua", "return {v = 2}\n");
  write("Logic/Unused.lua", "unusedRan = 'again'\n");
  pack();
  // With false the changes are reported and nothing runs. They must not be marked as taken either,
  // or the call with true would find nothing.
  ScriptReload found = host.ReloadScripts({"lua_logic"}, false);
  EXPECT_TRUE(found.error.empty()) << found.error;
  EXPECT_EQ(found.modules, (std::vector<std::string>{"Logic/Game", "Logic/Store", "Logic/Unused"}));
  EXPECT_TRUE(found.rerun.empty());
  EXPECT_EQ(Eval("Game.Hello()"), "old") << "only looked at";

  ScriptReload ran = host.ReloadScripts({"lua_logic"}, true);
  EXPECT_TRUE(ran.error.empty()) << ran.error;
  EXPECT_EQ(ran.rerun, (std::vector<std::string>{"Logic/Game", "Logic/Store"})) << "what had run";
  EXPECT_EQ(Eval("Game.Hello()"), "new");
  // One run from DoFile and one from the reload; a fresh table would give 1.
  EXPECT_EQ(Eval("Game.count"), "2") << "the module's state stays";
  EXPECT_EQ(Eval("require('Logic/Store').v"), "2") << "require gives what the module returned this time";
  EXPECT_EQ(Eval("unusedRan"), "nil");
  EXPECT_EQ(Eval("reloaded"), "Logic/Game,Logic/Store,Logic/Unused");
  EXPECT_FALSE(host.ReloadScripts({"lua_logic"}, true).modules.size()) << "nothing changed since";

  // A script that does not compile: nothing runs, and the next reload still sees the change.
  write("Logic/Game.lua", game("broken", "function Game.Oops( end\n"));
  // This change compiles, yet it must wait: with Game broken, Store stays at 2, since no module
  // runs until all of them compile.
  write("Logic/Store.lua", "return {v = 3}\n");
  pack();
  ScriptReload bad = host.ReloadScripts({"lua_logic"}, true);
  EXPECT_NE(bad.error.find("Logic/Game.lua:3:"), std::string::npos) << bad.error;
  EXPECT_TRUE(bad.rerun.empty());
  EXPECT_EQ(Eval("Game.Hello()"), "new");
  EXPECT_EQ(Eval("require('Logic/Store').v"), "2");
  // One that raises while running again: the reload stops there, with the message.
  write("Logic/Game.lua", game("raised", "error('not now')\n"));
  pack();
  ScriptReload raised = host.ReloadScripts({"lua_logic"}, true);
  EXPECT_NE(raised.error.find("not now"), std::string::npos) << raised.error;
  // The list names modules that ran to their end. Game raised on its third line, before Hello was
  // defined again, and Store behind it was not reached.
  EXPECT_EQ(raised.rerun, std::vector<std::string>{}) << "Game came first and raised";

  // Main.lua is the start itself: found, not run.
  write("Main.lua", "function Main() mainAgain = true end\n");
  pack();
  ScriptReload main = host.ReloadScripts({"lua"}, true);
  EXPECT_TRUE(main.mainChanged);
  // mainAgain is set inside Main(), so nil shows that the start function was not called a second
  // time.
  EXPECT_EQ(Eval("mainAgain"), "nil");
}

}  // namespace
