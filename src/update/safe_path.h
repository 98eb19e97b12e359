#pragma once
// Relative paths that come from outside (manifests, server replies) are only ever joined
// under their root, and refused when they would name something outside it.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Tessel {

class UnsafePathError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Empty when `rel` is a relative path that stays below its root after ".." is resolved
// lexically ("a/../b" is fine, "../b", "/etc/x", "C:/x", "a/../../b" and "" are not);
// otherwise the reason. Both "/" and "\\" count as separators here, so a manifest written
// on another system cannot slip past the check.
std::string CheckRelativePath(std::string_view rel);

// root / rel, normalised, or UnsafePathError naming `what` and the path.
std::filesystem::path JoinUnderRoot(const std::filesystem::path& root, std::string_view rel,
                                    std::string_view what = "path");

}  // namespace Tessel
