#pragma once
// What the three parts of the bundle loader share about files: which names may be joined
// under a content folder, whether a file is there, and whether the platform is android.
#include <filesystem>
#include <string>
#include <string_view>

#include "framework/util.h"

namespace bundle_files {

// Bundle and picture names come from scripts and manifests: relative names that stay inside
// their folder only.
inline bool SafeRelative(const std::string& rel) {
  if (rel.empty() || rel.front() == '/' || rel.find('\\') != std::string::npos || rel.find('\0') != std::string::npos ||
      rel.find(':') != std::string::npos)
    return false;
  size_t start = 0;
  while (start <= rel.size()) {
    size_t end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    std::string_view piece(rel.data() + start, end - start);
    if (piece == "..") return false;
    start = end + 1;
  }
  return true;
}

inline bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

inline bool IsAndroid() { return Tessel::Util::platform() == "android"; }

}  // namespace bundle_files
