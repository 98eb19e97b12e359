// The scripts' SDK front: pay and commit strings, guards by platform and channel, analytics,
// and the screenshot routine.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/scene.h"
#include "sdk/sdk_manager.h"
#include "sdk_fixture.h"

using namespace qelsdk;

namespace {

// Calls SDKManager straight from C++ and compares log lines, recorded SDK calls, Lua calls and
// files. Ready starts the engine, runs Init and clears what Init recorded; a test may call it
// twice to compare platforms. Manager creates the component on first use and returns the same one
// until the next Ready. The static functions are called without a component, while the meta-data
// reads and the share routine go through one, and that routine moves on only as frames are
// stepped.
class SdkManagerTest : public SdkFixture {
 protected:
  SDKManager* Manager() {
    if (!mgr) mgr = eng->scene().Create("GameManager")->AddComponent<SDKManager>();
    return mgr;
  }
  void Ready(const std::string& platform, SdkSimulatorConfig cfg = {}) {
    // Start destroys the old engine, so a component pointer kept from an earlier Ready must not be
    // used again.
    mgr = nullptr;
    Start(platform, std::move(cfg));
    QelSdkImp::Instance().Init();
    sim->ClearCalls();
  }
  SDKManager* mgr = nullptr;
};

SdkSimulatorConfig Channel(const std::string& name) {
  SdkSimulatorConfig c;
  c.channelName = name;
  return c;
}

TEST_F(SdkManagerTest, CommitSendsRoleAreaAndGoldInWireOrder) {
  Ready("android");
  engine::LogCapture log;
  // The eight fields are not sent in the order they are written. Fields 1, 2, 3, 6 and 7 go first
  // as role data (types 4, 3, 15, 19, 5), then fields 4 and 5 as area data (types 1 and 2), and
  // field 8 last as type 7. So "42", the seventh field, goes out fifth.
  SDKManager::Commit("Ann|r7|1700000000|3|East|1|42|900");
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "Commit提交的数据:Ann|r7|1700000000|3|East|1|42|900"));
  EXPECT_EQ(sim->DealMessageTypes(), (std::vector<int32_t>{4, 3, 15, 19, 5, 1, 2, 7}));
  std::vector<std::string> sent;
  for (auto& c : sim->calls()) sent.push_back(c.ToString());
  EXPECT_EQ(sent, (std::vector<std::string>{R"(DealMessage(4, "Ann"))", R"(DealMessage(3, "r7"))",
                                            R"(DealMessage(15, "1700000000"))", R"(DealMessage(19, "1"))",
                                            R"(DealMessage(5, "42"))", R"(DealMessage(1, "3"))",
                                            R"(DealMessage(2, "East"))", R"(DealMessage(7, "900"))"}));
}

TEST_F(SdkManagerTest, CommitShortStringFailsBeforeSendingAndDesktopSendsNothing) {
  Ready("android");
  // Seven fields instead of eight. The count is checked before the first message, so the SDK does
  // not receive half a role.
  EXPECT_THROW(SDKManager::Commit("Ann|r7|1|3|East|1|42"), std::invalid_argument);
  EXPECT_TRUE(sim->calls().empty());

  Ready("windows");
  engine::LogCapture log;
  SDKManager::Commit("Ann|r7|1|3|East|1|42|900");
  // On desktop the string is logged but not split, so even this one raises no error.
  SDKManager::Commit("short");
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "Commit提交的数据:short"));
  EXPECT_TRUE(sim->calls().empty());
}

TEST_F(SdkManagerTest, PayParsesNumbersAndIgnoresExtraFields) {
  Ready("android");
  engine::LogCapture log;
  SDKManager::Pay("gem01|Gems|http://cb|2|30|ext|ignored");
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "Pay数据:gem01|Gems|http://cb|2|30|ext|ignored"));
  ASSERT_EQ(sim->calls().size(), 1u);
  EXPECT_EQ(sim->calls()[0].ToString(), R"(doSdkPay("gem01", "Gems", "http://cb", 2, 30, "ext"))");
  // std::get throws if the argument holds another type, so this also shows that the price travels
  // as a float although it is parsed as a whole number.
  EXPECT_EQ(std::get<float>(sim->calls()[0].args[4]), 30.0f);

  sim->ClearCalls();
  // Five separators make six fields, the last of them empty. " 5 " is read as 5 and "-1" as a
  // negative count.
  SDKManager::Pay("a|b||-1| 5 |");  // empty fields kept; blanks and sign allowed as in the scripts' numbers
  EXPECT_EQ(sim->calls().at(0).ToString(), R"(doSdkPay("a", "b", "", -1, 5, ""))");

  sim->ClearCalls();
  // In turn: one field short, a word for the count, a price with a fraction, an empty price, a
  // count beyond 32 bits, and an empty string.
  for (const char* bad : {"a|b|c|2|30", "a|b|c|two|30|e", "a|b|c|2|3.5|e", "a|b|c|2||e", "a|b|c|99999999999|1|e", ""})
    EXPECT_THROW(SDKManager::Pay(bad), std::invalid_argument) << bad;
  EXPECT_TRUE(sim->calls().empty());
}

TEST_F(SdkManagerTest, ExitWithoutChannelShowsTheGamesPanelWithoutTheSdk) {
  Ready("android");  // channel "none"
  SDKManager::Exit();
  EXPECT_EQ(LuaNames(), std::vector<std::string>{"PlatformSdk.ExitPanel"});
  EXPECT_TRUE(sim->CallsOf("ExitGame").empty());

  // The simulator has a channel here, yet desktop must not take notice of it and still shows the
  // panel.
  Ready("windows", Channel("qel_cfzl"));
  // Ready does not empty this record, so the panel call from the android half is still in it.
  lua.clear();
  SDKManager::Exit();
  EXPECT_EQ(LuaNames(), std::vector<std::string>{"PlatformSdk.ExitPanel"}) << "desktop has no channel";
}

TEST_F(SdkManagerTest, ExitWithChannelLeavesItToTheSdk) {
  Ready("android", Channel("qel_cfzl"));
  SDKManager::Exit();
  EXPECT_EQ(sim->CallsOf("ExitGame").size(), 1u);
  // Exit itself makes no Lua call when there is a channel; the panel appears only once the SDK's
  // answer is delivered in the next frame.
  EXPECT_TRUE(lua.empty());
  eng->Step(0.016f);  // the simulator answers with OnPlatformExit {"showGameExit":1}
  EXPECT_EQ(LuaNames(), std::vector<std::string>{"PlatformSdk.ExitPanel"});
}

TEST_F(SdkManagerTest, LoginWritesItsLineAndTheAnswerReachesTheScripts) {
  SdkSimulatorConfig cfg;
  // The simulator sends this text back as the answer to the login, so the test follows the whole
  // way from Login through the listener to Lua.
  cfg.loginSuccess = R"({"uid":1001,"name":"Ann"})";
  Ready("android", cfg);
  engine::LogCapture log;
  SDKManager::Login();
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "sdkmanager login"));
  EXPECT_EQ(sim->CallsOf("doSdkLogin").size(), 1u);
  eng->Step(0.016f);
  ASSERT_EQ(LuaNames(), std::vector<std::string>{"Account.LoginSucc"});
  EXPECT_EQ(lua[0].args.at(0).AsString(), "uid=1001&name=Ann");
}

TEST_F(SdkManagerTest, PlatformGuards) {
  // The SDK would answer with a channel, 1 and true. The 0 and false expected on windows can
  // therefore come only from the platform checks.
  SdkSimulatorConfig cfg = Channel("qel_cfzl");
  cfg.isAdult = 1;
  cfg.notch = true;
  Ready("windows", cfg);
  SDKManager::InitSdk();
  SDKManager::analyzeOther("a", "b");
  EXPECT_FALSE(SDKManager::androidIsLiuHai());
  EXPECT_EQ(SDKManager::IsAdult(), 0);
  // The empty text means the platform was not asked at all; on android a failed read gives "0"
  // instead.
  EXPECT_EQ(Manager()->GetMetaInt("SubChannel"), "");
  EXPECT_EQ(Manager()->GetMetaString("appKey"), std::optional<std::string>(""));
  EXPECT_TRUE(sim->calls().empty());
  SDKManager::analyzeShuShu("shushu", "event_start_loading_ui");  // no platform check
  EXPECT_EQ(sim->calls().back().ToString(), R"(AnalyzeAction("shushu", "event_start_loading_ui"))");

  Ready("android", cfg);
  SDKManager::InitSdk();
  EXPECT_EQ(sim->CallsOf("initThirdSdk").size(), 1u);
  EXPECT_TRUE(SDKManager::androidIsLiuHai());
  EXPECT_EQ(SDKManager::IsAdult(), 1);
  EXPECT_EQ(Manager()->GetMetaInt("SubChannel"), "0") << "no meta-data object";
  eng->Step(0.016f);
  EXPECT_TRUE(KvUtil::isInitSucc) << "the simulator answers initThirdSdk with SdkInitSuccess";
}

TEST_F(SdkManagerTest, AnalyticsCalls) {
  Ready("android");
  // The last argument decides whether the payment is reported. When it is, only the second
  // argument, "6", goes out and "order1" is not sent.
  SDKManager::analyzePay("order1", "6", false);
  EXPECT_TRUE(sim->calls().empty());
  SDKManager::analyzePay("order1", "6", true);
  SDKManager::analyzeLogin("acc", true);
  SDKManager::analyzeLogin("acc", false);
  SDKManager::analyzeLevelUp("12", "340");
  std::vector<std::string> sent;
  for (auto& c : sim->calls()) sent.push_back(c.ToString());
  // The first analyzeLogin, with true, gives "register" and "login"; the second, with false, gives
  // "login" only. A level-up sends its two values as role data before the action.
  EXPECT_EQ(sent, (std::vector<std::string>{R"(AnalyzeAction("pay", "6"))", R"(AnalyzeAction("register", "acc"))",
                                            R"(AnalyzeAction("login", "acc"))", R"(AnalyzeAction("login", "acc"))",
                                            R"(DealMessage(5, "12"))", R"(DealMessage(7, "340"))",
                                            R"(AnalyzeAction("levelup", "12"))"}));
}

TEST_F(SdkManagerTest, StartLineOnFirstFrame) {
  Ready("windows");
  engine::LogCapture log;
  Manager();
  // Adding the component does not write the line yet; that waits for the first frame.
  EXPECT_FALSE(log.Contains("SDKManager Start"));
  eng->Step(0.016f);
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "SDKManager Start"));
}

TEST_F(SdkManagerTest, ShareWaitsForFocusAndIgnoresRequestsMeanwhile) {
  Ready("android");
  SDKManager* m = Manager();
  eng->Step(0.016f);
  const auto shot = dir.path() / "data" / "screenshot.png";
  eng->SendFocus(false);  // the share sheet takes the focus
  m->Share();
  EXPECT_TRUE(m->isProcessing) << "set before any frame passes";
  eng->Step(0.016f);
  ASSERT_TRUE(std::filesystem::exists(shot));
  EXPECT_EQ(sim->CallsOf("SharePicture").size(), 1u);
  EXPECT_EQ(sim->CallsOf("SharePicture")[0].ToString(),
            "SharePicture(\"" + (dir.path() / "data" / "screenshot.png").string() + "\", \"Share to\")");
  // 30 frames of 0.016 s are about half a second: passing time alone must not end the wait, only
  // the return of focus.
  eng->StepFrames(30, 0.016f);
  EXPECT_TRUE(m->isProcessing);
  // Both requests are dropped, not queued: no second SharePicture call follows once the focus is
  // back.
  m->Share();
  m->SaveImage();
  eng->StepFrames(3, 0.016f);
  EXPECT_EQ(sim->CallsOf("SharePicture").size(), 1u) << "a request while one waits does nothing";

  eng->SendFocus(true);
  eng->Step(0.016f);
  EXPECT_FALSE(m->isProcessing);

  // Saving only writes the file; with focus never lost it is done within a frame or two.
  std::filesystem::remove(shot);
  // The old picture was deleted just before, so the file found below must come from this request.
  m->SaveImage();
  eng->StepFrames(2, 0.016f);
  EXPECT_TRUE(std::filesystem::exists(shot));
  EXPECT_FALSE(m->isProcessing);
  // The count is still one from the share above, so saving did not open the share sheet.
  EXPECT_EQ(sim->CallsOf("SharePicture").size(), 1u);
}

}  // namespace
