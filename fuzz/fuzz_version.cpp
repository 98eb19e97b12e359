// The version-file readers over arbitrary text: a VersionError is fine, a crash is not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "update/version_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string folder = Tessel::GameVersionField(text);
  auto channels = Tessel::ReviewEntries(text);
  try {
    Tessel::ServerVersion v = Tessel::ParseServerVersion(text);
    if (v.gameVersion != folder || v.channels != channels) std::abort();
    // The stored form reads back to the same content version.
    if (Tessel::ParseContentVersion(Tessel::FormatStoredVersion(v.newver, v.gameVersion)) != v.newver) std::abort();
    if (!channels.empty()) {
      const std::string& first = channels.front();
      size_t colon = first.find(':');
      if (colon != std::string::npos &&
          !Tessel::IsUnderReview(channels, first.substr(0, colon), first.substr(colon + 1)))
        std::abort();
    }
  } catch (const Tessel::VersionError&) {
  }
  return 0;
}
