#pragma once
// What the channel utilities of KvUtil read from the platform SDK off the desktop: channel
// name and id, meta-data and SDK configuration values, the content-server address.
//
// The utilities belong to the framework, the base layer; the SDK is a subsystem above it.
// So the framework names this small interface only, and the composition root (src/shell)
// plugs the SDK in (sdk/sdk_channel_source.h): the edge runs one way, sdk -> framework.
#include <cstdint>
#include <string>

namespace KvUtil {

class ChannelSource {
 public:
  virtual ~ChannelSource() = default;
  virtual std::string GetChannelName() = 0;
  virtual std::string GetChannelId() = 0;
  virtual int32_t GetMetaInt(const std::string& keyName) = 0;
  virtual std::string GetQelSdkCfg(const std::string& keyName) = 0;
  virtual std::string GetUpdateUrl() = 0;
};

// The source the utilities ask; null restores the built-in "no SDK" answers (channel
// "none", no configuration, the desktop content server). Not owned. Main thread only.
void SetChannelSource(ChannelSource* source);

}  // namespace KvUtil
