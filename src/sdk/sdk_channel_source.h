#pragma once
// The platform SDK as the framework's channel utilities see it (framework/channel_source.h):
// every answer comes from QelSdkImp::Instance(), made on first use.
#include "framework/channel_source.h"

namespace qelsdk {

class SdkChannelSource final : public KvUtil::ChannelSource {
 public:
  std::string GetChannelName() override;
  std::string GetChannelId() override;
  int32_t GetMetaInt(const std::string& keyName) override;
  std::string GetQelSdkCfg(const std::string& keyName) override;
  std::string GetUpdateUrl() override;
};

}  // namespace qelsdk
