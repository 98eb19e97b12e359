#pragma once
// What the three parts of the bundle loader share about files: which names may be joined
// under a content folder, whether a file is there, and whether the platform is android.
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/io/files.h"
#include "framework/util.h"

namespace bundle_files {

// Bundle and picture names come from scripts and manifests: relative names that stay inside
// their folder only. A colon is refused too: the name also goes into "jar:file://…!/"
// addresses on the phone.
inline bool SafeRelative(const std::string& rel) {
  return engine::CheckRelativePath(rel).empty() && rel.find(':') == std::string::npos;
}

inline bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

inline bool IsAndroid() { return Tessel::Util::platform() == "android"; }

}  // namespace bundle_files
