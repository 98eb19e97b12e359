// Arbitrary text as the --sdk configuration file of the desktop SDK stand-in: it is refused
// with std::invalid_argument naming what is wrong, or read; a simulator answering from what
// was read answers every call (or raises the SdkError its "fail" list asks for).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/log.h"
#include "sdk/sdk_simulator.h"

namespace {

template <class Call>
void Ask(Call call) {
  try {
    call();
  } catch (const qelsdk::SdkError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::Log::SetConsoleLevel(engine::LogLevel::Off);
    return true;
  }();
  (void)quiet;
  qelsdk::SdkSimulatorConfig config;
  try {
    config = qelsdk::SdkSimulatorConfig::FromText(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const std::invalid_argument&) {
    return 0;
  }
  qelsdk::DesktopSdkSimulator sdk(config);  // not installed: no listener, so no answer is sent
  Ask([&] { sdk.getChannelName(), sdk.getChannelId(), sdk.getUpdateUrl(), sdk.getPhoneIMEI(); });
  Ask([&] { sdk.IsAdult(), sdk.IsAdapterScreen(), sdk.supportSwitchAccount(), sdk.doSdkLogin(), sdk.ExitGame(); });
  for (const auto& entry : config.config) Ask([&] { sdk.GetQelSdkCfg(entry.first); });
  Ask([&] {
    if (auto meta = sdk.GetMetaData()) {
      for (const auto& [key, value] : config.metaStrings) (void)meta->getString(key);
      for (const auto& [key, value] : config.metaInts) (void)meta->getInt(key);
    }
  });
  return 0;
}
