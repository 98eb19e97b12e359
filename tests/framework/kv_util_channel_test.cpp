// KvUtil's channel, device and log-file helpers, against the desktop SDK simulator.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/build_settings.h"
#include "framework/kv_util_channel.h"
#include "framework/util.h"
#include "sdk/sdk_fixture.h"

using namespace qelsdk;

namespace {

// Checks KvUtil's channel, device and log-file helpers against a simulated SDK. Channel tests
// build a simulator config, start the fixture as a given platform, initialise the SDK and clear
// the recorded calls, so the call list then shows only what the helper under test asked for.
// Device tests change the engine's platform fields between calls instead. KvUtil is reached
// through static members, so what one call stores can answer the next, and several tests depend on
// that order.
class KvUtilChannel : public SdkFixture {
 protected:
  void Phone(SdkSimulatorConfig cfg) {
    Start("android", std::move(cfg));
    QelSdkImp::Instance().Init();
    sim->ClearCalls();
  }
};

SdkSimulatorConfig Channel(const std::string& name, const std::string& id, std::optional<int32_t> sub) {
  SdkSimulatorConfig c;
  c.channelName = name;
  c.channelId = id;
  // Without a value hasMetaData keeps its default, which is the case that must give "0".
  if (sub) {
    c.hasMetaData = true;
    c.metaInts["SubChannel"] = *sub;
  }
  c.config["payKey"] = "pk";
  c.updateUrl = "http://127.0.0.1:9/cdn/";
  return c;
}

TEST_F(KvUtilChannel, DesktopHasNoChannel) {
  // The simulator gets a full channel with sub-channel 50, so "none" and "0" must come from the
  // platform and not from an empty config.
  Start("windows", Channel("qel_cfzl", "12", 50));
  QelSdkImp::Instance().Init();
  sim->ClearCalls();
  EXPECT_EQ(KvUtil::GetChannelName(), "none");
  EXPECT_EQ(KvUtil::GetSubChannel(), "0");
  EXPECT_EQ(KvUtil::GetQelSdkCfg("x"), "0");
  EXPECT_EQ(KvUtil::GetUpdateUrl(), Tessel::BuildSettings::DesktopServer());
  EXPECT_EQ(KvUtil::GetUpdateUrl().back(), '/');
  EXPECT_EQ(KvUtil::GetMobilePlatform(), "");
  EXPECT_TRUE(sim->calls().empty());
}

TEST_F(KvUtilChannel, PhoneReadsTheSdk) {
  Phone(Channel("qel_abc", "12", 8));
  EXPECT_EQ(KvUtil::GetChannelName(), "qel_abc");
  EXPECT_EQ(KvUtil::GetUpdateUrl(), "http://127.0.0.1:9/cdn/");
  EXPECT_EQ(KvUtil::GetQelSdkCfg("payKey"), "pk");
  EXPECT_EQ(KvUtil::CfgKey, "pk");
  EXPECT_EQ(KvUtil::GetSubChannel(), "8");
  // The call before this has filled the cache; clearing here leaves the list to the second call
  // alone.
  sim->ClearCalls();
  EXPECT_EQ(KvUtil::GetSubChannel(), "8");
  EXPECT_TRUE(sim->calls().empty()) << "a known sub-channel is cached";
}

TEST_F(KvUtilChannel, SubChannelOfTheSpecialChannel) {
  struct Case {
    std::string name, id;
    std::optional<int32_t> meta;
    std::string expected;
  } cases[] = {
      {"qel_cfzl", "", 50, "50"},              // no channel id: the meta-data value again
      {"qel_cfzl", "321", 50, "321"},          // the channel id stands in for 50
      {"qel_cfzl", "321", 7, "7"},             // other values are kept
      {"qel_other", "321", 50, "50"},          // only that channel
      {"qel_cfzl", "321", std::nullopt, "0"},  // no meta-data object
  };
  for (const Case& c : cases) {
    // The SDK starts anew for each case, and an earlier answer must not leak: the first gives
    // "50", the second must give "321".
    Phone(Channel(c.name, c.id, c.meta));
    EXPECT_EQ(KvUtil::GetSubChannel(), c.expected) << c.name << " " << c.id;
  }
  // "0" is not cached: the next call asks again.
  sim->ClearCalls();
  // This relies on the last case above having ended in "0"; put a case with a cached value last
  // and it checks something else.
  KvUtil::GetSubChannel();
  EXPECT_FALSE(sim->CallsOf("getChannelName").empty());
}

TEST_F(KvUtilChannel, CfgKeyKeepsTheLastValueWhenNotAsked) {
  Phone(Channel("qel_abc", "1", 1));
  EXPECT_EQ(KvUtil::GetQelSdkCfg("payKey"), "pk");
  // With the name now "none" the SDK is not asked for "other", so the answer is the "pk" left in
  // CfgKey.
  sim->config().channelName = "none";
  EXPECT_EQ(KvUtil::GetQelSdkCfg("other"), "pk");
}

TEST_F(KvUtilChannel, DeviceShape) {
  Start("android");
  struct Pad {
    int w, h;
    float dpi;
    bool pad;
  } pads[] = {{1536, 2048, 264, true}, {1080, 2340, 400, false}, {700, 0, 100, true}, {699, 0, 100, false}};
  // The cases fit a diagonal of 7 inches or more: 1536x2048 is 2560 pixels, at 264 dpi about 9.7
  // inches, and 1080x2340 at 400 about 6.4. A height of 0 makes the diagonal the width, so 700 and
  // 699 at 100 dpi sit on either side of the limit.
  for (const Pad& p : pads) {
    eng->platform().screenWidth = p.w;
    eng->platform().screenHeight = p.h;
    eng->platform().screenDpi = p.dpi;
    EXPECT_EQ(KvUtil::Flag_PadScreen(), p.pad) << p.w << "x" << p.h << "@" << p.dpi;
  }
  struct Model {
    const char* model;
    bool notch;
  } models[] = {{"iPhone10,3", true},  {"iPhone10,6", true}, {"iPhone11", true},     {"iPhone13", true},
                {"iPhone11,2", false}, {"iphone11", false},  {"iPhone10,3 ", false}, {"Pixel 7", false}};
  // Names match whole and by case: a suffix, a small "p" or a trailing space is enough to miss.
  for (const Model& m : models) {
    eng->platform().deviceModel = m.model;
    engine::LogCapture log;
    EXPECT_EQ(KvUtil::Flag_ExternScreen(), m.notch) << m.model;
    EXPECT_TRUE(log.Has(engine::LogLevel::Info, m.model));
    EXPECT_EQ(KvUtil::CurrentDeviceModel(), m.model);
  }
}

TEST_F(KvUtilChannel, FirstStartFrameRateAndFlags) {
  Start("windows");
  EXPECT_TRUE(KvUtil::isFirstStart());
  Tessel::Util::SetString("FirstStart", "1");
  EXPECT_FALSE(KvUtil::isFirstStart());
  KvUtil::SetFrameRate(false);
  EXPECT_EQ(eng->targetFrameRate(), 30);
  KvUtil::SetFrameRate(true);
  EXPECT_EQ(eng->targetFrameRate(), 60);
  KvUtil::isTiShen = true;
  EXPECT_TRUE(KvUtil::GetIsTiShen());
  EXPECT_FALSE(KvUtil::GetIsInitSucc());
}

TEST_F(KvUtilChannel, LogFileAppendsLines) {
  Start("windows");
  // WriteLog sets the file's path, so a line written before it is a caller's error and not a lost
  // line.
  EXPECT_THROW(KvUtil::WriteInfo("early"), std::logic_error);
  KvUtil::WriteLog();
  const auto file = dir.path() / "persistent" / "GameLog" / "gamelog.txt";
  EXPECT_EQ(KvUtil::m_infoFile, file.string());
  KvUtil::WriteInfo("one");
  KvUtil::WriteInfo("二");
  EXPECT_EQ(testing_support::ReadFile(file), "one\n二\n");

  // A file that cannot be opened is an error to the caller.
  std::filesystem::remove(file);
  // A directory under the file's name makes opening fail for any user, which permission bits would
  // not do for root.
  std::filesystem::create_directory(file);
  EXPECT_THROW(KvUtil::WriteInfo("x"), std::runtime_error);
}

}  // namespace
