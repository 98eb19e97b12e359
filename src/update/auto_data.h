#pragma once
// The background downloader's records: one queued file, and the counters of one resource
// group (the bundles that together make up a character, a weapon or a skin).
#include <cstdint>
#include <string>

namespace Tessel {

struct AutoData {
  std::string Name;  // manifest name: the path below the data directory and the download base
  std::string MD5;   // 32 lowercase hexadecimal digits
  int64_t Size = 0;
  std::string AbName;   // Name without ".assetbundle"
  std::string ResName;  // the resource group key
  int32_t ErrorCount = 0;

  AutoData() = default;
  AutoData(std::string name, std::string md5, std::string abname, std::string resname, int64_t size)
      : Name(std::move(name)),
        MD5(std::move(md5)),
        Size(size),
        AbName(std::move(abname)),
        ResName(std::move(resname)) {}
};

struct pre_bundleData {
  int32_t totalNum = 0;           // files queued for the group
  int32_t finishdownloadNum = 0;  // files of the group that arrived
  bool IsFinish() const { return finishdownloadNum >= totalNum; }
};

}  // namespace Tessel
