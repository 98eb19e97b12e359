#pragma once
// Small helpers for bundle names as the loaders and the asset cache normalise them.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "framework/util.h"

namespace bundle_names {

inline constexpr std::string_view kExt = ".assetbundle";

inline bool EndsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

inline std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The name with the bundle extension (added when missing).
inline std::string WithExt(std::string s) {
  if (!EndsWith(s, kExt)) s += kExt;
  return s;
}

// The package's streaming-assets folder, without a final "/" (a jar:file:// address on
// android).
inline std::string StreamingAssetsPath() {
  std::string p = Tessel::Util::AppContentPath();
  while (!p.empty() && p.back() == '/') p.pop_back();
  return p;
}

}  // namespace bundle_names
