/*
 * Forwards each channel question to the one QelSdkImp instance and returns its answer unchanged;
 * nothing is cached here, so every call asks the instance again, and an exception from it passes
 * through.
 */
#include "sdk/sdk_channel_source.h"

#include "sdk/qel_sdk_imp.h"

namespace qelsdk {

std::string SdkChannelSource::GetChannelName() { return QelSdkImp::Instance().GetChannelName(); }
std::string SdkChannelSource::GetChannelId() { return QelSdkImp::Instance().GetChannelId(); }
int32_t SdkChannelSource::GetMetaInt(const std::string& keyName) { return QelSdkImp::Instance().GetMetaInt(keyName); }
std::string SdkChannelSource::GetQelSdkCfg(const std::string& keyName) {
  return QelSdkImp::Instance().GetQelSdkCfg(keyName);
}
std::string SdkChannelSource::GetUpdateUrl() { return QelSdkImp::Instance().GetUpdateUrl(); }

}  // namespace qelsdk
