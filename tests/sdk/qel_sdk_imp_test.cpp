// The SDK bridge: guards and fallbacks, the order of role data on the wire, meta-data reads.
#include <gtest/gtest.h>

#include <climits>

#include "engine/core/scene.h"
#include "framework/build_settings.h"
#include "sdk/platform_sdk.h"
#include "sdk/qel_sdk_listener.h"
#include "sdk_fixture.h"

using namespace qelsdk;

namespace {

// Drives the QelSdkImp singleton against a simulated SDK and compares the calls the simulator
// recorded, rendered as text, with what each method should send. Start comes first in the
// fixture's tests: it builds the engine, installs the simulator as sim and resets the singleton.
// Init must follow before a call can reach the SDK, and ClearCalls then drops the SetListener call
// that Init records. Several tests end by checking that SdkHost::OpenHandles is back at zero. The
// last test leaves the bridge alone and checks how simulator configurations are parsed.
class QelSdkImpTest : public SdkFixture {};

// Start resets the singleton without calling Init, so the calls run in the state before start-up.
// Getters answer with fixed fallbacks, the boolean calls answer false, and the senders return
// without an error.
TEST_F(QelSdkImpTest, BeforeInitGuardedCallsFallBackWithoutTouchingTheSdk) {
  Start("android");
  QelSdkImp& sdk = QelSdkImp::Instance();
  EXPECT_EQ(sdk.GetChannelName(), "none");
  EXPECT_EQ(sdk.GetChannelId(), "0");
  EXPECT_FALSE(sdk.Login());
  EXPECT_FALSE(sdk.SupportSwitchAccount());
  EXPECT_FALSE(sdk.ExitGame());
  EXPECT_EQ(sdk.GetUpdateUrl(), Tessel::BuildSettings::DesktopServer());
  sdk.InitSdk();
  sdk.Pay("a", "b", "c", 1, 2.0f, "d");
  sdk.SetRoleInfo("n", "1", "2", "3", "4");
  sdk.SetListener("Elsewhere");
  // The simulator is installed and would have recorded anything that slipped past a guard, such as
  // the SetListener("Elsewhere") just above.
  EXPECT_TRUE(sim->calls().empty());
  // Unguarded operations before Init are the caller's mistake, and say so.
  EXPECT_THROW(sdk.GetMetaInt("SubChannel"), std::logic_error);
  EXPECT_THROW(sdk.AnalyzeAction("a", "b"), std::logic_error);
}

TEST_F(QelSdkImpTest, InitCreatesTheListenerObjectAndPointsTheSdkAtIt) {
  Start("android");
  QelSdkImp::Instance().Init();
  engine::SceneObject* go = eng->scene().Find("QelSDKListener");
  ASSERT_NE(go, nullptr);
  EXPECT_NE(go->GetComponent<QelSdkListener>(), nullptr);
  EXPECT_TRUE(go->dontDestroyOnLoad());
  // Init makes this one call and no other, so a single ClearCalls gives later tests an empty
  // record.
  ASSERT_EQ(sim->calls().size(), 1u);
  EXPECT_EQ(sim->calls()[0].ToString(), R"(SetListener("QelSDKListener"))");
  // Messages find their target by object name, so if a scene load removed this object, later
  // callbacks would have nowhere to go.
  eng->scene().Load("Other");
  EXPECT_NE(eng->scene().Find("QelSDKListener"), nullptr) << "the SDK's target survives scene loads";
}

TEST_F(QelSdkImpTest, RoleDataGoesOutOneMessagePerFieldInFixedOrder) {
  Start("android");
  QelSdkImp& sdk = QelSdkImp::Instance();
  sdk.Init();
  sim->ClearCalls();
  sdk.SetRoleInfo("", "r1", "", "1", "");  // empty values are still sent
  // The five arguments go out in parameter order, and the type numbers are not ascending: the
  // empty first argument is type 4 and "r1" is type 3.
  EXPECT_EQ(sim->DealMessageTypes(), (std::vector<int32_t>{4, 3, 15, 19, 5}));
  EXPECT_EQ(sim->calls()[0].ToString(), R"(DealMessage(4, ""))");
  EXPECT_EQ(sim->calls()[1].ToString(), R"(DealMessage(3, "r1"))");

  struct Case {
    // The setters share one signature, so a member pointer lets a single loop pair each with the
    // type number it must send.
    void (QelSdkImp::*setter)(const std::string&);
    int32_t type;
  };
  for (Case c :
       {Case{&QelSdkImp::SetRoleJob, 6}, Case{&QelSdkImp::SetRoleLevel, 5}, Case{&QelSdkImp::SetGameCorpName, 9},
        Case{&QelSdkImp::SetFightVal, 10}, Case{&QelSdkImp::SetYuan, 8}, Case{&QelSdkImp::SetGold, 7}}) {
    sim->ClearCalls();
    (sdk.*c.setter)("v");
    // The braces build a list holding the one number c.type; parentheses would build a list of
    // that many zeros. Comparing whole lists also shows that a setter sends one message only.
    EXPECT_EQ(sim->DealMessageTypes(), std::vector<int32_t>{c.type});
  }
  sim->ClearCalls();
  sdk.SetAreaInfo("9", "East");
  EXPECT_EQ(sim->calls()[0].ToString(), R"(DealMessage(1, "9"))");
  EXPECT_EQ(sim->calls()[1].ToString(), R"(DealMessage(2, "East"))");
}

TEST_F(QelSdkImpTest, CallsCarryTypedArgumentsAndResults) {
  SdkSimulatorConfig cfg;
  cfg.channelName = "qel_cfzl";
  cfg.channelId = "12";
  // A result other than 0 and 1, so the Login check below fails if the bridge compares with 1
  // instead of testing for non-zero.
  cfg.loginResult = 7;
  // Zero here shows that the true from ExitGame below does not come from the SDK's result.
  cfg.exitResult = 0;
  cfg.isAdult = 2;
  cfg.notch = true;
  cfg.deviceId = "86001";
  cfg.config["appKey"] = "k1";
  Start("android", cfg);
  QelSdkImp& sdk = QelSdkImp::Instance();
  sdk.Init();
  sim->ClearCalls();
  sdk.Pay("id", "Gems", "http://cb", 2, 30.0f, "ext");
  // The text form prints 30.0f as 30, just like an integer, so it cannot show the argument's type;
  // the two variant checks that follow do.
  EXPECT_EQ(sim->calls().back().ToString(), R"(doSdkPay("id", "Gems", "http://cb", 2, 30, "ext"))");
  EXPECT_TRUE(std::holds_alternative<int32_t>(sim->calls().back().args[3]));
  EXPECT_TRUE(std::holds_alternative<float>(sim->calls().back().args[4]));
  EXPECT_TRUE(sdk.Login()) << "non-zero counts as true";
  EXPECT_TRUE(sdk.ExitGame()) << "true whatever the SDK returns, once the call came back";
  EXPECT_EQ(sdk.GetChannelName(), "qel_cfzl");
  EXPECT_EQ(sdk.GetChannelId(), "12");
  EXPECT_EQ(sdk.GetQelSdkCfg("appKey"), "k1");
  EXPECT_EQ(sdk.GetIsAdult(), 2);
  EXPECT_TRUE(sdk.AndroidIsLiuHai());
  EXPECT_EQ(sdk.GetPhoneIMEI(), "86001");
  sdk.AnalyzeAction("login", "acc");
  EXPECT_EQ(sim->calls().back().ToString(), R"(AnalyzeAction("login", "acc"))");
  EXPECT_EQ(SdkHost::OpenHandles(), 0);
}

TEST_F(QelSdkImpTest, SdkErrorsReachTheCallerAfterTheHandleIsReleased) {
  SdkSimulatorConfig cfg;
  // These are the SDK's own method names, not the bridge's: SetGold below fails because it goes
  // out as DealMessage. SetListener is not listed, so Init still succeeds.
  cfg.fail = {"ExitGame", "getChannelName", "DealMessage"};
  Start("android", cfg);
  QelSdkImp& sdk = QelSdkImp::Instance();
  sdk.Init();
  EXPECT_THROW(sdk.ExitGame(), SdkError);
  EXPECT_THROW(sdk.GetChannelName(), SdkError);
  EXPECT_THROW(sdk.SetGold("1"), SdkError);
  // Three calls have thrown by now; a handle released only on the normal path would leave the
  // count above zero.
  EXPECT_EQ(SdkHost::OpenHandles(), 0);

  // A phone without the SDK: the class itself is missing.
  SdkHost::Uninstall();
  // getChannelId is not in the fail list, so this error can come only from the SDK being gone.
  EXPECT_THROW(sdk.GetChannelId(), SdkError);
  EXPECT_EQ(SdkHost::OpenHandles(), 0);
}

// After Init a failed read turns into a default: 0 for a number, an empty but present string for
// text. This does not hold before Init, when GetMetaInt throws std::logic_error, as the first test
// shows.
TEST_F(QelSdkImpTest, MetaDataReadsNeverThrow) {
  Start("android");  // no meta-data object
  QelSdkImp& sdk = QelSdkImp::Instance();
  sdk.Init();
  EXPECT_EQ(sdk.GetMetaInt("SubChannel"), 0);
  EXPECT_EQ(sdk.GetMetaString("appKey"), std::optional<std::string>(""));

  SdkSimulatorConfig cfg;
  cfg.hasMetaData = true;
  cfg.metaInts["SubChannel"] = 50;
  cfg.metaStrings["appKey"] = "abc";
  // Configure changes the simulator already installed, so the bridge keeps its Init and needs no
  // second Start.
  sim->Configure(cfg);
  EXPECT_EQ(sdk.GetMetaInt("SubChannel"), 50);
  EXPECT_EQ(sdk.GetMetaString("appKey"), std::optional<std::string>("abc"));
  EXPECT_EQ(sdk.GetMetaString("missing"), std::nullopt) << "the SDK's null comes through";
  // "appKey" exists only among the strings, and reading it as a number gives 0 rather than a
  // conversion or an error.
  EXPECT_EQ(sdk.GetMetaInt("appKey"), 0);

  // The two rounds break the read at different steps: first fetching the meta-data object, then
  // reading a value from it.
  for (const char* failing : {"GetMetaData", "getInt"}) {
    cfg.fail = {failing, "getString"};
    sim->Configure(cfg);
    EXPECT_EQ(sdk.GetMetaInt("SubChannel"), 0) << failing;
    EXPECT_EQ(sdk.GetMetaString("appKey"), std::optional<std::string>(""));
  }
  SdkHost::Uninstall();
  EXPECT_EQ(sdk.GetMetaInt("SubChannel"), 0);
  EXPECT_EQ(SdkHost::OpenHandles(), 0);
}

TEST(SdkSimulatorConfig, ReadsEveryMemberAndRejectsWrongTypes) {
  SdkSimulatorConfig c = SdkSimulatorConfig::FromText(R"({
    "channelName": "qel_cfzl", "channelId": "", "updateUrl": "http://127.0.0.1:9/",
    "config": {"a": "1"}, "metaData": {"SubChannel": 50, "appKey": "k"},
    "isAdult": 1, "notch": true, "deviceId": "d", "login": {"uid": 1001, "name": "Ann"},
    "pay": "cancel", "exit": {"showGameExit": 0}, "fail": ["IsAdult"]})");
  EXPECT_EQ(c.channelName, "qel_cfzl");
  EXPECT_EQ(c.channelId, "");
  EXPECT_TRUE(c.hasMetaData);
  // Meta-data entries are sorted by their JSON type: the number 50 lands in metaInts and the text
  // "k" in metaStrings.
  EXPECT_EQ(c.metaInts.at("SubChannel"), 50);
  EXPECT_EQ(c.metaStrings.at("appKey"), "k");
  // The login object is kept as compact text: the blanks after the colons and commas of the input
  // are gone.
  EXPECT_EQ(c.loginSuccess, std::optional<std::string>(R"({"uid":1001,"name":"Ann"})")) << "member order kept";
  EXPECT_EQ(c.pay, "cancel");
  EXPECT_EQ(c.exitMessage, std::optional<std::string>(R"({"showGameExit":0})"));
  EXPECT_EQ(c.fail.count("IsAdult"), 1u);

  // A null "metaData" counts as having none, and "login" takes either an object with the answer or
  // the word "cancel".
  SdkSimulatorConfig n = SdkSimulatorConfig::FromText(R"({"metaData": null, "login": "cancel"})");
  EXPECT_FALSE(n.hasMetaData);
  EXPECT_TRUE(n.loginCancel);

  // Numbers that do not fit, and nesting that would exhaust the stack, are refused the same way.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Each text breaks one rule: a wrong type, an unknown word, a top level that is no object, a
  // cut-off text, a fraction, or a number out of range. 2147483648 and -2147483649 each lie one
  // step outside 32 bits.
  for (const std::string& bad : std::vector<std::string>{
           R"({"channelName": 5})", R"({"metaData": 3})", R"({"login": 1})", R"({"pay": "maybe"})", "[1]", "{",
           R"({"isAdult": 1.5e300})", R"({"isAdult": 1.5})", R"({"loginResult": 2147483648})",
           R"({"exitResult": 1e600})", R"({"metaData": {"SubChannel": -2147483649}})", R"({"login": )" + deep + "}"})
    EXPECT_THROW(SdkSimulatorConfig::FromText(bad), std::invalid_argument) << bad.substr(0, 60);
  // The lowest 32-bit value is still accepted, which fixes the limit exactly.
  EXPECT_EQ(SdkSimulatorConfig::FromText(R"({"loginResult": -2147483648})").loginResult, INT32_MIN);
  EXPECT_THROW(SdkSimulatorConfig::FromFile("/nonexistent/sdk.json"), std::runtime_error);
  try {
    SdkSimulatorConfig::FromText("{\n  \"channelName\": test\n}");
    ADD_FAILURE() << "accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("line 2, column"), std::string::npos) << "where the slip is: " << e.what();
  }
}

}  // namespace
