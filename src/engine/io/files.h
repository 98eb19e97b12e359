#pragma once
// The file helpers every layer uses: one whole-file reader, one atomic writer, and one guard
// for relative paths that come from outside (manifests, server replies, scripts, bundles).
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// The whole file into `out`. False, with "cannot read <path>: <system reason>" in `error`,
// when it cannot be opened or read, or is a folder (which would read as an empty file).
bool ReadFile(const std::string& path, std::string& out, std::string* error = nullptr);

// Writes bytes to a path through a temporary file beside it, then renames it into place,
// so a reader never sees half a file. Creates missing parent folders.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);

class UnsafePathError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Empty when `rel` is a relative path that stays below its root after ".." is resolved
// lexically ("a/../b" and "a..b" are fine; "../b", "/etc/x", "C:/x", "a/../../b", "" and a
// path with a zero byte are not); otherwise the reason. Both "/" and "\\" count as
// separators here, so a path written on another system cannot slip past the check.
std::string CheckRelativePath(std::string_view rel);

// root / rel, normalised, or UnsafePathError naming `what` and the path.
std::filesystem::path JoinUnderRoot(const std::filesystem::path& root, std::string_view rel,
                                    std::string_view what = "path");

}  // namespace engine
