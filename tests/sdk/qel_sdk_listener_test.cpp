// The SDK's callbacks: delivered on the main thread to "QelSDKListener" and forwarded to the
// named Lua functions; bad messages do nothing or fail the callback, never crash.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/image.h"
#include "engine/render/screen_capture.h"
#include "sdk_fixture.h"

using namespace qelsdk;
using testing_support::ReadFile;

namespace {

// Sends callbacks through the simulator and checks what the listener makes of them: Lua calls, a
// flag, a quit request, a picture file or a line in the log. SetUp runs Init before each test, so
// the QelSDKListener object exists when the first message comes. Deliver sends a message and steps
// one frame, since nothing arrives before that. The fixture's sink appends each Lua call to lua,
// which tests clear between cases, and a callback that fails appears as an error in the
// LogCapture, not as an exception in the test.
class ListenerTest : public SdkFixture {
 protected:
  void SetUp() override {
    Start("android");
    QelSdkImp::Instance().Init();
  }
  // ASSERT macros work only in functions returning void, so this one records a failure with EXPECT
  // and then returns a placeholder. The early return also keeps lua[0] from being read when no
  // call was made.
  std::string OnlyStringArg() const {
    EXPECT_EQ(lua.size(), 1u);
    if (lua.size() != 1 || lua[0].args.size() != 1) return "<no single argument>";
    EXPECT_TRUE(lua[0].args[0].isString());
    return lua[0].args[0].AsString();
  }
};

TEST_F(ListenerTest, CallbacksArriveOnTheNextFrameNotWhenSent) {
  // Uses Send directly, because Deliver would step the frame at once and hide the moment in
  // between.
  sim->Send("PlayVideoAdClose", "{}");
  EXPECT_TRUE(lua.empty());
  eng->Step(0.016f);
  EXPECT_EQ(LuaNames(), std::vector<std::string>{"Account.PlayVideoAdClose"});
}

TEST_F(ListenerTest, LoginSuccessJoinsMembersInTextOrder) {
  // The joined text keeps member order, so "z" stays ahead of "a", and writes booleans as True and
  // False. 9007199254740993 is 2^53 + 1, which a double cannot hold, so the number must stay an
  // integer on its way. Values are not escaped: "a&b=c" goes out as it is. An empty object still
  // makes the call, with an empty string.
  struct Case {
    const char* msg;
    const char* joined;
  } cases[] = {
      {"{}", ""},
      {R"({"uid": 1001, "name": "Ann"})", "uid=1001&name=Ann"},
      {R"({"z": true, "a": false, "n": -5})", "z=True&a=False&n=-5"},
      {R"({"big": 9007199254740993})", "big=9007199254740993"},
      {R"({"s": "a&b=c"})", "s=a&b=c"},
  };
  for (const Case& c : cases) {
    lua.clear();
    Deliver("LoginSuccess", c.msg);
    EXPECT_EQ(LuaNames(), std::vector<std::string>{"Account.LoginSucc"}) << c.msg;
    EXPECT_EQ(OnlyStringArg(), c.joined) << c.msg;
  }
}

TEST_F(ListenerTest, MessagesThatAreNotObjectsCallNothing) {
  // A mix of valid JSON of other kinds, plain or cut-off text, and an object followed by a stray
  // brace. All of them must count as "not an object".
  const char* notObjects[] = {"", "[1,2]", "plain text", "42", "null", "\"str\"", "{\"a\":", "{\"a\":1}}"};
  // These callbacks check for an object first and then return quietly. DoCapture is not among
  // them, since it reports "[]" as an error.
  const char* checking[] = {"LoginSuccess",     "LoginCancel",         "OnPlatformExit",
                            "OnGetBangDingVal", "PlatformAntiExecute", "PlatformAntiState"};
  engine::LogCapture log;
  for (const char* cb : checking)
    for (const char* m : notObjects) Deliver(cb, m);
  // The streamed part is evaluated only when the check fails, so LuaNames()[0] is not reached
  // while the list is empty.
  EXPECT_TRUE(lua.empty()) << LuaNames()[0];
  EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty());
  EXPECT_FALSE(eng->quitRequested());
}

TEST_F(ListenerTest, CallbacksWithoutMembersCallTheirFunctionsInOrder) {
  struct Case {
    const char* callback;
    // Order matters here: a cancelled payment reports PayFinish first and PayFail after it, while
    // a successful one stops at PayFinish.
    std::vector<std::string> calls;
  } cases[] = {
      {"LoginCancel", {"Account.LoginFail"}},
      {"PlatformToGameLogout", {"Account.LogoutSucc"}},
      {"onPaySuccess", {"VipMgr.PayFinish"}},
      {"onPayCancel", {"VipMgr.PayFinish", "VipMgr.PayFail"}},
      {"PlayVideoAdSuccess", {"Account.PlayVideoAdSuccess"}},
      {"PlayVideoError", {"Account.PlayVideoError"}},
      {"PlayVideoAdClose", {"Account.PlayVideoAdClose"}},
      {"PlayVideoAdShow", {"Account.PlayVideoAdShow"}},
      {"PlayVideoAdShowFail", {"Account.PlayVideoAdShowFail"}},
      {"PlatformAntiFail", {"Account.AntiFail"}},
  };
  for (const Case& c : cases) {
    lua.clear();
    Deliver(c.callback, "{}");
    EXPECT_EQ(LuaNames(), c.calls) << c.callback;
    for (auto& call : lua) EXPECT_TRUE(call.args.empty()) << c.callback;
  }
}

TEST_F(ListenerTest, DeeplyNestedMessagesAreRefusedWithALogLine) {
  // The brackets balance, so this is valid JSON and its depth is the only reason to refuse it.
  const std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  // One object around 100 arrays makes 101 levels, well under the limit of 256.
  const std::string nested = R"({"uid": 1, "extra": )" + std::string(100, '[') + std::string(100, ']') + "}";
  engine::LogCapture log;
  Deliver("LoginSuccess", deep);
  Deliver("PlatformAntiState", deep);
  EXPECT_TRUE(lua.empty());
  // One line for each of the two callbacks, so a refusal is reported once and not once per level.
  EXPECT_EQ(log.Count("refused a message nested deeper than 256 levels"), 2u);
  // Brackets inside strings do not count, and moderate nesting still goes through.
  Deliver("LoginSuccess", R"({"note": ")" + std::string(1000, '[') + "\"}");
  Deliver("LoginSuccess", nested);
  EXPECT_EQ(LuaNames(), (std::vector<std::string>{"Account.LoginSucc", "Account.LoginSucc"}));
}

TEST_F(ListenerTest, SdkInitSuccessSetsTheFlagOnly) {
  // The flag is static and would carry over from an earlier test if Start did not reset the
  // channel state.
  EXPECT_FALSE(KvUtil::isInitSucc);
  Deliver("SdkInitSuccess", "not even json");
  EXPECT_TRUE(KvUtil::isInitSucc);
  EXPECT_TRUE(lua.empty());
}

TEST_F(ListenerTest, ExitRequestShowsThePanelOrQuits) {
  Deliver("OnPlatformExit", R"({"showGameExit": 1})");
  EXPECT_EQ(LuaNames(), std::vector<std::string>{"PlatformSdk.ExitPanel"});
  EXPECT_FALSE(eng->quitRequested());

  lua.clear();
  engine::LogCapture log;
  // Neither the text "1" nor 1.5 is converted to a number. The missing member matters most:
  // reading it as 0 would quit the game.
  for (const char* bad : {R"({})", R"({"showGameExit": "1"})", R"({"showGameExit": 1.5})"})
    Deliver("OnPlatformExit", bad);
  EXPECT_TRUE(lua.empty());
  EXPECT_FALSE(eng->quitRequested());
  EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 3u) << "a missing or mistyped member fails the callback";

  // Kept for last because nothing in this test withdraws a quit request, and the checks above need
  // it unset.
  Deliver("OnPlatformExit", R"({"showGameExit": 0})");
  EXPECT_TRUE(lua.empty());
  EXPECT_TRUE(eng->quitRequested());
}

TEST_F(ListenerTest, AntiAddictionMessages) {
  Deliver("PlatformAntiExecute", R"({"title": "T", "content": "C", "modal": true})");
  EXPECT_EQ(LuaNames(), std::vector<std::string>{"Account.AntiExecute"});
  // Only the values are joined, in the order title, content, modal; unlike LoginSuccess, the
  // member names are left out.
  EXPECT_EQ(OnlyStringArg(), "T&C&True");

  lua.clear();
  engine::LogCapture log;
  Deliver("PlatformAntiExecute", R"({"title": "T", "content": "C"})");
  EXPECT_TRUE(lua.empty());
  EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);

  // Forwarded byte for byte, not re-serialised.
  const std::string raw = "{ \"state\" : 2,\n  \"msg\":\"\\u4e2d\" }";
  Deliver("PlatformAntiState", raw);
  EXPECT_EQ(OnlyStringArg(), raw);
}

TEST_F(ListenerTest, BindingValuesReachLuaAsRead) {
  // One message leads to two calls: "msg" goes to IsShowBangDing, then "token" to SetToken. Each
  // value keeps its JSON type, so Lua gets a boolean and an integer rather than text.
  Deliver("OnGetBangDingVal", R"({"msg": true, "token": 77})");
  ASSERT_EQ(LuaNames(), (std::vector<std::string>{"MainPanel.IsShowBangDing", "MainPanel.SetToken"}));
  EXPECT_TRUE(lua[0].args.at(0).isBool());
  EXPECT_TRUE(lua[0].args[0].AsBool());
  EXPECT_TRUE(lua[1].args.at(0).isInteger());
  EXPECT_EQ(lua[1].args[0].AsInteger(), 77);

  lua.clear();
  engine::LogCapture log;
  // "token" is missing here. If the first call went out before "token" was read, Lua would see
  // half of the message.
  Deliver("OnGetBangDingVal", R"({"msg": "1"})");
  EXPECT_TRUE(lua.empty()) << "both members are read before the first call";
  EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
}

TEST_F(ListenerTest, NullLoginMemberFailsBeforeAnyCall) {
  engine::LogCapture log;
  // The valid "uid" comes first, so an empty lua shows that the whole text is joined before
  // anything is called.
  Deliver("LoginSuccess", R"({"uid": 1, "name": null})");
  EXPECT_TRUE(lua.empty());
  ASSERT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
  EXPECT_NE(log.Texts(engine::LogLevel::Error)[0].find("LoginSuccess"), std::string::npos);
}

TEST_F(ListenerTest, ScreenCaptureWritesTheFinishedFrameUnderTheDataDirectory) {
  // The buffer measures 64 by 48, the screen size set in Start, which is why the decoded picture
  // must have that size.
  engine::FrameBuffer& fb = engine::ScreenFrameBuffer();
  fb.Fill(200, 30, 30);
  const std::filesystem::path shot = dir.path() / "data" / "shot.jpg";
  Deliver("DoScreenCapture", R"({"filePath": "shot.jpg"})");
  // Delivered and started in this frame; written at its end.
  ASSERT_TRUE(std::filesystem::exists(shot));
  const std::string bytes = ReadFile(shot);
  ASSERT_GE(bytes.size(), 2u);
  // FF D8 are the two bytes that open a JPEG file.
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
  engine::RgbaImage img;
  ASSERT_TRUE(engine::DecodeImage(bytes, img));
  EXPECT_EQ(img.width, 64);
  EXPECT_EQ(img.height, 48);
  // JPEG is lossy, so the colours are compared with a margin of 12 instead of exactly.
  EXPECT_NEAR(img.rgba[0], 200, 12);
  EXPECT_NEAR(img.rgba[1], 30, 12);

  // The folder "shots" does not exist yet and has to be created on the way to the file.
  Deliver("DoCapture", R"({"filePath": "shots/again.jpg"})");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "shots" / "again.jpg"));

  // Written through a temporary of its own: a folder named "<file>.tmp" is no obstacle.
  std::filesystem::create_directories(dir.path() / "data" / "third.jpg.tmp");
  Deliver("DoCapture", R"({"filePath": "third.jpg"})");
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "data" / "third.jpg"));
}

TEST_F(ListenerTest, CapturePathsLeavingTheDataDirectoryAreRefused) {
  engine::LogCapture log;
  // Ways out of the folder: climbing at once, climbing after a subfolder, an absolute path, and a
  // backslash as separator. The empty path names no file and is refused as well.
  const char* bad[] = {R"({"filePath": "../escape.jpg"})", R"({"filePath": "a/../../escape.jpg"})",
                       R"({"filePath": "/tmp/cove-escape.jpg"})", R"({"filePath": "..\\escape.jpg"})",
                       R"({"filePath": ""})"};
  for (const char* m : bad) Deliver("DoCapture", m);
  // One more frame, so that a capture started by mistake would have had time to write its file.
  eng->Step(0.016f);
  EXPECT_EQ(log.Count("DoCapture: refused"), std::size(bad));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape.jpg"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/cove-escape.jpg"));

  // Not an object, no path, or a path that is not text: the callback fails, nothing is taken.
  log.Clear();
  for (const char* m : {"[]", "{}", R"({"filePath": 3})"}) Deliver("DoCapture", m);
  EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 3u);
  // Start only sets the path of the data directory. A refusal that came after creating folders
  // would show up here.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "data"));
}

TEST_F(ListenerTest, UnknownCallbackIsAWarningAndMissingTargetToo) {
  engine::LogCapture log;
  Deliver("NoSuchCallback", "{}");
  EXPECT_TRUE(log.Contains("has no receiver"));
  engine::Destroy(eng->scene().Find("QelSDKListener"));
  // Lets a frame pass so the object is gone from the scene before the next message looks for it by
  // name.
  eng->Step(0.016f);
  Deliver("LoginSuccess", "{}");
  EXPECT_TRUE(lua.empty());
  EXPECT_TRUE(log.Contains("no scene object \"QelSDKListener\""));
}

}  // namespace
