/*
 * Decides whether a script's picture may be written to a path. NoteCommandLineDirectories records
 * the existing directories among the arguments, and ScreenshotPathProblem holds the path against
 * those and the current directory. Both sides go through Resolved first, so Below compares paths
 * of the same form.
 */
#include "shell/screenshot_paths.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

namespace shell {

namespace fs = std::filesystem;

namespace {

std::vector<fs::path>& NamedDirectories() {
  static std::vector<fs::path> dirs;
  return dirs;
}

// Absolute, with "..", "." and the links of its existing part resolved; empty when it cannot be.
fs::path Resolved(const fs::path& p) {
  std::error_code ec;
  fs::path r = fs::weakly_canonical(fs::absolute(p, ec), ec);
  if (ec) return {};
  if (!r.has_filename() && r.has_parent_path() && r != r.root_path()) r = r.parent_path();  // "dir/" names dir
  return r;
}

bool Below(const fs::path& p, const fs::path& root) {
  // Compares whole path components, so /a/bc is not below /a/b. A root is not below itself either,
  // since nothing of p is left over.
  auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
  return r == root.end() && q != p.end();
}

}  // namespace

void NoteCommandLineDirectories(int argc, char** argv) {
  NamedDirectories().clear();
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    if (word.starts_with("-")) {
      // --data=/x yields /x; a bare option is skipped, and a value given separately is tested as
      // the next word.
      const size_t eq = word.find('=');
      if (eq == std::string_view::npos) continue;
      word = word.substr(eq + 1);
    }
    std::error_code ec;
    if (word.empty() || !fs::is_directory(word, ec)) continue;
    if (fs::path dir = Resolved(word); !dir.empty()) NamedDirectories().push_back(std::move(dir));
  }
}

std::string ScreenshotPathProblem(const std::string& path) {
  const fs::path p = Resolved(path);
  if (p.empty()) return "cannot tell where it leads";
  std::error_code ec;
  if (const fs::path here = Resolved(fs::current_path(ec)); !ec && Below(p, here)) return {};
  for (const fs::path& dir : NamedDirectories())
    if (Below(p, dir)) return {};
  return "refused: it is outside the current directory and the directories named on the command line";
}

}  // namespace shell
