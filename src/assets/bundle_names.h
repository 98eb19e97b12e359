#pragma once
// Small helpers for bundle names as the loaders and the asset cache normalise them.
#include <string>
#include <string_view>

#include "engine/core/ascii.h"
#include "framework/util.h"

namespace bundle_names {

inline constexpr std::string_view kExt = ".assetbundle";

inline bool EndsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The name with the bundle extension (added when missing).
inline std::string WithExt(std::string s) {
  if (!EndsWith(s, kExt)) s += kExt;
  return s;
}

// A bundle name from the scripts as the loader files it: a bare name gets the extension and
// is lower-cased as a whole; a name that has the extension already is kept as given.
inline std::string Normalised(std::string s) {
  if (EndsWith(s, kExt)) return s;
  return engine::AsciiLower(std::move(s += kExt));
}

// The package's streaming-assets folder, without a final "/" (a jar:file:// address on
// android).
inline std::string StreamingAssetsPath() {
  std::string p = Tessel::Util::AppContentPath();
  while (!p.empty() && p.back() == '/') p.pop_back();
  return p;
}

}  // namespace bundle_names
