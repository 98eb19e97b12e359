/*
 * Names download temporaries and sweeps up those of other processes. DownloadTemporaryFor writes
 * the pattern that TemporaryOwner parses, so the two must change together: a mismatch would leave
 * stale files unrecognised.
 */
#include "engine/io/download_temporaries.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string_view>

namespace engine {

namespace {

std::atomic<uint64_t> g_tempCounter{0};

// The PID of "NAME.part-PID-N", or -1 when `name` is not such a temporary.
long TemporaryOwner(std::string_view name) {
  // The last ".part-" counts, as the target's own name may contain one. "a.bin.part-123-4" leaves
  // "123-4", with the dash at 3 and owner 123.
  size_t at = name.rfind(".part-");
  if (at == std::string_view::npos || at == 0) return -1;
  std::string_view rest = name.substr(at + 6);
  size_t dash = rest.find('-');
  // Both numbers must be present, and a PID of at most nine digits keeps std::stol from
  // overflowing.
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size() || dash > 9) return -1;
  auto digits = [](std::string_view d) {
    return std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) return -1;
  return std::stol(std::string(rest.substr(0, dash)));
}

}  // namespace

std::string DownloadTemporaryFor(const std::filesystem::path& target) {
  return target.string() + ".part-" + std::to_string(getpid()) + "-" + std::to_string(g_tempCounter.fetch_add(1));
}

size_t RemoveStaleDownloadTemporaries(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  const long self = static_cast<long>(getpid());
  size_t removed = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    // Separate from `ec`, so trouble with one file skips that file, while an error in `ec` ends
    // the walk.
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc)) continue;
    long owner = TemporaryOwner(it->path().filename().string());
    if (owner < 0 || owner == self) continue;
    if (fs::remove(it->path(), fileEc)) ++removed;
  }
  return removed;
}

}  // namespace engine
