// What the scripts see of the SDK front and KvUtil's channel, log and chat groups, through
// a real Lua state with every class bound.
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "lua/binder.h"
#include "lua/state.h"
#include "sdk/sdk_manager.h"
#include "sdk_fixture.h"
#include "shell/shell.h"

using namespace qelsdk;

namespace {

// Runs short Lua chunks in a real Lua state and checks what they return and what reaches the
// simulated SDK. Boot comes first in each test: it starts the fixture, runs Init, clears the call
// Init recorded, and then binds the classes into a new state. Eval turns a chunk's result into
// text, and a script error also comes back as text, so it shows in the failed comparison. Calls
// the bridge makes towards Lua do not run here; the fixture's sink records them in lua.
class SdkLua : public SdkFixture {
 protected:
  void Boot(const std::string& platform, SdkSimulatorConfig cfg = {}) {
    Start(platform, std::move(cfg));
    QelSdkImp::Instance().Init();
    sim->ClearCalls();
    state = std::make_unique<lua::State>();
    shell::BindAll(*state);
  }
  // Runs the chunk and returns its first result as text ("" when it fails).
  std::string Eval(const std::string& code) {
    lua_State* L = state->L();
    // On failure the loader leaves its message on the stack in place of the chunk, so it is copied
    // out and popped to keep the stack level for the next Eval.
    if (luaL_loadstring(L, code.c_str()) != LUA_OK) {
      std::string e = lua_tostring(L, -1);
      lua_pop(L, 1);
      return "load error: " + e;
    }
    std::string err;
    // Asks for exactly one result, so there is one value on top for the conversion below. Further
    // results of a chunk are dropped.
    if (!state->PCall(0, 1, &err)) return "error: " + err;
    size_t n = 0;
    // Pushes the text form as a new value above the result, which is why two values are popped
    // afterwards. It works for booleans, nil and objects too, so tests can compare all results as
    // strings.
    const char* s = luaL_tolstring(L, -1, &n);
    // Copies before the pop, because Lua guarantees the pointer only while the string is on the
    // stack. Using the length keeps zero bytes inside the text.
    std::string out(s, n);
    lua_pop(L, 2);
    return out;
  }
  std::unique_ptr<lua::State> state;
};

TEST_F(SdkLua, CommitAndPayFromScripts) {
  Boot("android");
  EXPECT_EQ(Eval(R"(SDKManager.Commit("Ann|r7|1|3|East|1|42|900") return "ok")"), "ok");
  EXPECT_EQ(sim->DealMessageTypes(), (std::vector<int32_t>{4, 3, 15, 19, 5, 1, 2, 7}));

  sim->ClearCalls();
  // Bad strings fail in the calling script, with a message it can read.
  const std::string e1 = Eval(R"(local ok, e = pcall(SDKManager.Pay, "a|b|c|x|30|e") return e)");
  EXPECT_NE(e1.find("not a 32-bit decimal integer"), std::string::npos) << e1;
  const std::string e2 = Eval(R"(local ok, e = pcall(SDKManager.Commit, "a|b") return e)");
  EXPECT_NE(e2.find("expected 8 fields"), std::string::npos) << e2;
  // Both strings are checked completely before anything is sent, so a bad one leaves no partial
  // data with the SDK.
  EXPECT_TRUE(sim->calls().empty());
  EXPECT_EQ(Eval(R"(SDKManager.Pay("a|b|c|2|30|e") return "sent")"), "sent");
  EXPECT_EQ(sim->calls().size(), 1u);
}

TEST_F(SdkLua, ChannelFunctionsAndProperties) {
  SdkSimulatorConfig cfg;
  cfg.channelName = "qel_cfzl";
  cfg.channelId = "";
  cfg.hasMetaData = true;
  cfg.metaInts["SubChannel"] = 50;
  cfg.isAdult = 1;
  Boot("android", cfg);
  EXPECT_EQ(Eval("return KvUtil.GetChannelName()"), "qel_cfzl");
  // The sub-channel comes from the meta-data number 50 set above.
  EXPECT_EQ(Eval("return KvUtil.GetSubChannel()"), "50");
  EXPECT_EQ(Eval("return SDKManager.IsAdult()"), "1");
  EXPECT_EQ(Eval("return KvUtil.isTiShen"), "false");
  EXPECT_EQ(Eval("KvUtil.isTiShen = true return KvUtil.GetIsTiShen()"), "true");
  // The script's assignment must reach the C++ static itself, not just a field in the Lua table of
  // the class.
  EXPECT_TRUE(KvUtil::isTiShen);
  EXPECT_EQ(Eval("KvUtil.isInitSucc = true return KvUtil.GetIsInitSucc()"), "true");
  EXPECT_EQ(Eval("return KvUtil.GetMobilePlatform()"), "");
  EXPECT_EQ(Eval("KvUtil.BTLog('f', 't', 'a') KvUtil.StartProfiler('k') KvUtil.EndProfiler() return 1"), "1");
}

// The tracing hooks do nothing, whatever a script passes them (a game calls them with
// whatever its own tracing code had at hand).
TEST_F(SdkLua, TracingHooksDoNothingWithAnyArguments) {
  Boot("windows");
  // Covers missing, nil, surplus and wrongly typed arguments. A binding that checked its
  // parameters would raise an error, and Eval would then return that instead of "ok".
  for (const char* call : {"KvUtil.BTLog()", "KvUtil.BTLog(nil, 3)", "KvUtil.BTLog({}, true, print, 'x')",
                           "KvUtil.BTLogPos()", "KvUtil.BTLogPos(1, 2)", "KvUtil.StartProfiler()",
                           "KvUtil.StartProfiler(42)", "KvUtil.StartProfiler(nil)", "KvUtil.EndProfiler('extra')"}) {
    EXPECT_EQ(Eval(std::string(call) + " return 'ok'"), "ok") << call;
  }
}

TEST_F(SdkLua, AppPathJoinsTheApplicationDataFolder) {
  Boot("windows");
  // Set after Boot, because Start builds a new engine with its own platform settings.
  eng->platform().applicationDataPath = "/opt/game";
  EXPECT_EQ(Eval("return KvUtil.GetAppPath('Resources/a.json')"), "/opt/game/Resources/a.json");
  // An empty name gives the folder itself, with no slash at the end.
  EXPECT_EQ(Eval("return KvUtil.GetAppPath('')"), "/opt/game");
}

TEST_F(SdkLua, ManagerInstanceMethods) {
  SdkSimulatorConfig cfg;
  cfg.hasMetaData = true;
  cfg.metaStrings["appKey"] = "k1";
  Boot("android", cfg);
  auto* mgr = eng->scene().Create("GameManager")->AddComponent<SDKManager>();
  lua_State* L = state->L();
  // Makes the C++ component available to the chunks as the global mgr. Its methods are called with
  // a colon, unlike the static functions above.
  lua::Push(L, mgr);
  lua_setglobal(L, "mgr");
  // The meta-data object exists but has no "SubChannel" entry, so the read falls back to 0.
  EXPECT_EQ(Eval("return mgr:GetMetaInt('SubChannel')"), "0");
  // Eval would show the number 0 and the text "0" alike, so the type is asked for inside the
  // script.
  EXPECT_EQ(Eval("return type(mgr:GetMetaInt('SubChannel'))"), "string");
  EXPECT_EQ(Eval("return mgr.isProcessing"), "false");
  EXPECT_EQ(Eval("return mgr:GetMetaString('appKey')"), "k1");
  EXPECT_EQ(Eval("mgr:Share() return mgr.isProcessing"), "true") << "a share under way";
}

TEST_F(SdkLua, StackTraceNamesTheScriptFrames) {
  Boot("windows");
  const std::string trace = Eval(R"(
    local function inner() local t = KvUtil.GetStackTrace(); return t end
    function outer() local t = inner(); return t end
    local t = outer()
    return t)");
  // Innermost first: the function, then file and line, one frame per line.
  EXPECT_EQ(trace.rfind("inner[string \"...\"]:2\n", 0), 0u) << trace;
  EXPECT_NE(trace.find("outer[string \"...\"]:3\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("[string \"...\"]:4\n"), std::string::npos) << "the chunk has no name: file and line only";
}

TEST_F(SdkLua, ClassAndObjectChecks) {
  Boot("windows");
  // The second argument names a member, and an empty one asks for the class alone. An empty class
  // name is not found in either case.
  struct Case {
    const char* expr;
    const char* result;
  } cases[] = {
      {"KvUtil.IsClassExsit('KvUtil', '')", "true"},
      {"KvUtil.IsClassExsit('KvUtil', 'GetChannelName')", "true"},
      {"KvUtil.IsClassExsit('KvUtil', 'NoSuchThing')", "false"},
      {"KvUtil.IsClassExsit('', '')", "false"},
      {"KvUtil.IsClassExsit('', 'GetChannelName')", "false"},
      {"KvUtil.IsClassExsit('NoSuchClass', '')", "false"},
      {"KvUtil.IsClassExsit('qelsdk.SDKManager', 'Share')", "true"},
      {"KvUtil.IsClassExsit('qelsdk.SDKManager', 'GetComponent')", "true"},  // inherited
      {"KvUtil.IsClassExsit('SDKManager', '')", "false"},                    // the qualified name is needed
      {"KvUtil.IsObjectNull(nil)", "true"},
      {"KvUtil.IsObjectNull(Vector3.New(1, 2, 3))", "false"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(std::string("return ") + c.expr), c.result) << c.expr;

  auto* go = eng->scene().Create("Probe");
  lua::Push(state->L(), static_cast<engine::Object*>(go));
  lua_setglobal(state->L(), "probe");
  EXPECT_EQ(Eval("return KvUtil.IsObjectNull(probe)"), "false");
  // The script still holds its value after this, so the global is not nil. IsObjectNull has to
  // notice that the engine object behind it is gone.
  engine::DestroyImmediate(go);
  EXPECT_EQ(Eval("return KvUtil.IsObjectNull(probe)"), "true");
}

// The configuration, device-shape, frame-rate and log-file group as a script uses it.
TEST_F(SdkLua, ConfigDeviceFrameRateAndLogFileFromScripts) {
  SdkSimulatorConfig cfg;
  cfg.channelName = "qel_abc";
  cfg.config["payKey"] = "pk";
  cfg.updateUrl = "http://127.0.0.1:9/cdn/";
  Boot("android", cfg);
  eng->platform().deviceModel = "iPhone10,3";
  // The rows run in order and share state: isFirstStart is true only until the next row stores
  // 'FirstStart', and SetFrameRate(false) comes last so that the check after the loop sees its
  // effect.
  struct Case {
    const char* code;
    const char* want;
  } cases[] = {
      {"return KvUtil.GetQelSdkCfg('payKey')", "pk"},
      {"return KvUtil.GetUpdateUrl()", "http://127.0.0.1:9/cdn/"},
      {"return KvUtil.CurrentDeviceModel()", "iPhone10,3"},
      {"return KvUtil.Flag_ExternScreen()", "true"},
      {"return KvUtil.isFirstStart()", "true"},
      {"Util.SetString('FirstStart', '1') return KvUtil.isFirstStart()", "false"},
      {"KvUtil.SetFrameRate(false) return 1", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.code), c.want) << c.code;
  // False selects 30 frames per second and true selects 60.
  EXPECT_EQ(eng->targetFrameRate(), 30);
  EXPECT_EQ(Eval("KvUtil.SetFrameRate(true) return 1"), "1");
  EXPECT_EQ(eng->targetFrameRate(), 60);

  EXPECT_EQ(Eval("KvUtil.WriteLog() KvUtil.WriteInfo('one') KvUtil.WriteInfo('二') return 1"), "1");
  // Each WriteInfo adds its text and a line break, and the non-ASCII text must come out with its
  // bytes unchanged.
  EXPECT_EQ(testing_support::ReadFile(dir.path() / "persistent" / "GameLog" / "gamelog.txt"), "one\n二\n");
}

TEST_F(SdkLua, PrivateChatFromScripts) {
  Boot("windows");
  EXPECT_EQ(Eval("KvUtil.SavePrivateChat(7, 2, 3, '你好') return KvUtil.ReadPrivateChat(7, 2, 3)"), "你好");
  // The first two numbers name the folder and the third the file. On disk the text is GBK, two
  // bytes for each of these characters, while scripts write and read UTF-8, so both directions
  // convert.
  EXPECT_EQ(testing_support::ReadFile(dir.path() / "data" / "privatechat_7_2" / "siliao_3"), "\xC4\xE3\xBA\xC3");
}

// Each static front call as a script makes it, on a phone with an SDK channel: what reaches
// the SDK (and the scripts' own exit panel when the SDK has no exit flow).
TEST_F(SdkLua, TheFrontsCallsFromScriptsReachTheSdk) {
  SdkSimulatorConfig cfg;
  cfg.channelName = "qel_cfzl";
  cfg.notch = true;
  cfg.deviceId = "860000000000001";
  // Without an exit message the simulator has no answer that could lead to the scripts' panel.
  cfg.exitMessage.reset();
  Boot("android", cfg);
  // Exit asks for the channel name before it calls ExitGame. A first login sends "register" ahead
  // of "login". The pay row makes two calls, but the one with false sends nothing, so a single
  // action is expected.
  struct Case {
    const char* script;  // its result, if any, goes to the global r
    std::vector<std::string> sent;
    std::string result;
  } cases[] = {
      {"SDKManager.InitSdk()", {"initThirdSdk()"}, ""},
      {"SDKManager.Logout()", {"GameToPlatformLogout()"}, ""},
      {"SDKManager.Exit()", {"getChannelName()", "ExitGame()"}, ""},
      {"SDKManager.analyzeLogin('acc', true)",
       {R"(AnalyzeAction("register", "acc"))", R"(AnalyzeAction("login", "acc"))"},
       ""},
      {"SDKManager.analyzePay('o1', '6', false) SDKManager.analyzePay('o1', '6', true)",
       {R"(AnalyzeAction("pay", "6"))"},
       ""},
      {"SDKManager.analyzeLevelUp('12', '340')",
       {R"(DealMessage(5, "12"))", R"(DealMessage(7, "340"))", R"(AnalyzeAction("levelup", "12"))"},
       ""},
      {"SDKManager.analyzeOther('a', 'b')", {R"(AnalyzeAction("a", "b"))"}, ""},
      {"SDKManager.analyzeShuShu('shushu', 'event_end_loading_ui')",
       {R"(AnalyzeAction("shushu", "event_end_loading_ui"))"},
       ""},
      {"r = SDKManager.androidIsLiuHai()", {"IsAdapterScreen()"}, "true"},
      {"r = SDKManager.GetPhoneIMEI()", {"getPhoneIMEI()"}, "860000000000001"},
  };
  for (const Case& c : cases) {
    sim->ClearCalls();
    // The global r is cleared before each row, so a row without a result reads "nil" and not the
    // value of an earlier one.
    EXPECT_EQ(Eval(std::string("r = nil ") + c.script + " return tostring(r)"), c.result.empty() ? "nil" : c.result)
        << c.script;
    std::vector<std::string> sent;
    for (auto& call : sim->calls()) sent.push_back(call.ToString());
    EXPECT_EQ(sent, c.sent) << c.script;
  }
  EXPECT_TRUE(lua.empty()) << "the SDK's exit flow answers, not the scripts' panel";
}

TEST_F(SdkLua, WithoutAChannelExitShowsTheScriptsPanelAndExitGameQuits) {
  Boot("android");
  EXPECT_EQ(Eval("SDKManager.Exit() return 'ok'"), "ok");
  ASSERT_EQ(LuaNames(), std::vector<std::string>{"PlatformSdk.ExitPanel"});
  EXPECT_TRUE(sim->CallsOf("ExitGame").empty());
  EXPECT_FALSE(eng->quitRequested());
  // ExitGame ends the game directly, whereas Exit above only asked for the panel and left the
  // engine running.
  EXPECT_EQ(Eval("SDKManager.ExitGame() return 'ok'"), "ok");
  EXPECT_TRUE(eng->quitRequested());
}

}  // namespace
