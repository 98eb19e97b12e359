// Arbitrary text as the data directory's "files.txt" that the background downloader queues
// from (KvUtil.InitAutoLoadData): a line it cannot use is skipped with a log line, a bundle
// name with too few parts for its resource group raises std::invalid_argument to the
// script; whatever is queued lies below the data directory and is counted once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/io/files.h"
#include "support/scratch_dir.h"
#include "update/auto_download_asset_bundle.h"

namespace fs = std::filesystem;

namespace {

Tessel::AutoDownloadAssetBundle& Downloader() {
  static std::unique_ptr<engine::Engine> e;
  static Tessel::AutoDownloadAssetBundle* d = [] {
    const std::string& root = testing_support::ProcessScratchDir("fuzz-background");
    engine::Log::SetConsoleLevel(engine::LogLevel::Off);
    engine::EngineOptions o;
    o.platform.dataDirectory = root + "/data/";
    o.platform.persistentDataPath = root + "/persistent";
    fs::create_directories(o.platform.dataDirectory);
    engine::WriteFileAtomic(o.platform.dataDirectory + "role_1.assetbundle", "already here", nullptr);
    e = std::make_unique<engine::Engine>(o);
    return e->scene().Create("GameManager")->AddComponent<Tessel::AutoDownloadAssetBundle>();
  }();
  return *d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Tessel::AutoDownloadAssetBundle& d = Downloader();
  d.SetDataQueue({});
  d.loadAbAssetDic.clear();
  d.totalSize = 0;
  if (!engine::WriteFileAtomic(d.dataPath + "files.txt", std::string_view(reinterpret_cast<const char*>(data), size),
                               nullptr))
    std::abort();
  try {
    d.init();
  } catch (const std::invalid_argument&) {
    // a name with too few parts for its group: the script's error
  }
  __int128 bytes = 0;
  int32_t inGroups = 0;
  for (const auto& f : d.DataQueue()) {
    if (!engine::CheckRelativePath(f.Name).empty()) std::abort();
    if (f.Name == "role_1.assetbundle" || f.Size < 0) std::abort();  // present: never queued
    bytes += f.Size;
  }
  for (const auto& [group, counts] : d.loadAbAssetDic) inGroups += counts.totalNum;
  const int64_t sum = bytes > INT64_MAX ? INT64_MAX : static_cast<int64_t>(bytes);  // the sum stops at the top
  if (d.allCount != static_cast<int32_t>(d.DataQueue().size()) || d.totalSize != sum || inGroups != d.allCount)
    std::abort();
  return 0;
}
