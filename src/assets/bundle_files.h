#pragma once
// What the three parts of the bundle loader share about files: which names may be joined
// under a content folder, whether a file is there, and whether the platform is android.
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/content/asset_bundle.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "framework/shell_parts.h"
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

// After a bundle file failed to open (`why`): the mended file, opened now; null when the
// check found nothing better (see Tessel::RepairBrokenFile).
inline std::shared_ptr<engine::AssetBundle> OpenRepaired(const std::string& path, const std::string& why) {
  const std::string mended = Tessel::RepairBrokenFile(path);
  if (mended.empty()) return nullptr;
  std::string error;
  auto bundle = engine::AssetBundle::LoadFromFile(mended, &error);
  if (bundle)
    engine::Log::Infof("AssetBundle: {} opened after its repair (it had failed: {})", mended, why);
  else
    engine::Log::Errorf("AssetBundle: {} does not open after its repair either: {}", mended, error);
  return bundle;
}

// Opens a bundle file now; one that does not open is checked and, once mended, opened again.
// Null, with the first failure's reason, when it still does not open.
inline std::shared_ptr<engine::AssetBundle> OpenBundle(const std::string& path, std::string* error) {
  std::string why;
  if (auto bundle = engine::AssetBundle::LoadFromFile(path, &why)) return bundle;
  if (error) *error = why;
  return OpenRepaired(path, why);
}

}  // namespace bundle_files
