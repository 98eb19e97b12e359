/*
 * Decides from the text alone, without touching the disk, whether a relative path stays below its
 * root, and joins the two only then. JoinUnderRoot turns the reason CheckRelativePath gives into
 * an exception, so a refused path is never built.
 */
#include "update/safe_path.h"

#include <fmt/format.h>

#include <cctype>
#include <vector>

namespace Tessel {

std::string CheckRelativePath(std::string_view rel) {
  if (rel.empty()) return "empty path";
  if (rel.find('\0') != std::string_view::npos) return "path contains a NUL byte";
  if (rel.front() == '/' || rel.front() == '\\') return "absolute path";
  if (rel.size() >= 2 && std::isalpha(static_cast<unsigned char>(rel[0])) && rel[1] == ':')
    return "absolute path (drive letter)";
  int depth = 0;
  bool any = false;
  size_t start = 0;
  while (start <= rel.size()) {
    size_t end = rel.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = rel.size();
    std::string_view part = rel.substr(start, end - start);
    if (part == "..") {
      // Checked at every step, not just at the end: "a/../../b" counts 1, 0, -1 and is refused
      // before "b" could raise it again.
      if (--depth < 0) return "leaves its root directory";
    } else if (!part.empty() && part != ".") {
      ++depth;
      any = true;
    }
    start = end + 1;
  }
  // "." leaves `any` false; "a/.." sets it but ends at depth 0.
  if (!any || depth == 0) return "names the root directory itself";
  return {};
}

std::filesystem::path JoinUnderRoot(const std::filesystem::path& root, std::string_view rel, std::string_view what) {
  std::string reason = CheckRelativePath(rel);
  if (!reason.empty()) throw UnsafePathError(fmt::format("refused {} \"{}\": {}", what, rel, reason));
  return (root / std::filesystem::path(std::string(rel))).lexically_normal();
}

}  // namespace Tessel
