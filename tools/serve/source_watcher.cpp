/*
 * Turns raw inotify events into a list of changed paths relative to a root folder. The constructor
 * opens one non-blocking descriptor and watches the tree recursively, since an inotify watch
 * covers a single folder and not those beneath it. Wait polls that descriptor and Drain empties
 * it, translating each watch number back to a folder through dirs_. Drain also calls WatchTree
 * when a folder appears, so dirs_ changes while events are being read.
 */
#include "serve/source_watcher.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <stdexcept>

#include "engine/core/log.h"

namespace serve {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kEvents =
    IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ATTRIB;

// What editors write beside the file they save.
bool EditorScratch(const std::string& name) {
  if (name.empty() || name.front() == '.' || name.back() == '~' || name.front() == '#' || name == "4913") return true;
  for (const char* tail : {".swp", ".swx", ".tmp"})
    if (name.size() > std::strlen(tail) && name.compare(name.size() - std::strlen(tail), std::strlen(tail), tail) == 0)
      return true;
  return false;
}

}  // namespace

SourceWatcher::SourceWatcher(fs::path root) : root_(std::move(root)) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error(std::string("cannot watch for changes: ") + std::strerror(errno));
  WatchTree(root_);
}

SourceWatcher::~SourceWatcher() {
  if (fd_ >= 0) ::close(fd_);
}

void SourceWatcher::WatchTree(const fs::path& dir) {
  const int wd = ::inotify_add_watch(fd_, dir.c_str(), kEvents);
  if (wd < 0) {
    if (dir == root_) throw std::runtime_error("cannot watch " + dir.string() + ": " + std::strerror(errno));
    // A folder that went again is nothing; out of watches, its changes would pass unseen.
    if (errno == ENOSPC)
      engine::Log::Warningf("cove dev: cannot watch {}: {} (raise fs.inotify.max_user_watches)", dir.string(),
                            std::strerror(errno));
    return;
  }
  // With root "site", the folder "site/a/b" is stored as "a/b".
  const std::string rel = dir == root_ ? "" : dir.lexically_relative(root_).generic_string();
  // inotify returns the same number for a folder it already watches, as after a rename inside the
  // tree, so the old entry must go or lookups would find the former path.
  dirs_.erase(std::remove_if(dirs_.begin(), dirs_.end(), [wd](const auto& d) { return d.first == wd; }), dirs_.end());
  dirs_.emplace_back(wd, rel);
  // The watch is already in place here, so a subfolder made during the listing is still reported
  // as an event.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_directory(ec) && !e.is_symlink(ec) && !EditorScratch(e.path().filename().string())) WatchTree(e.path());
}

bool SourceWatcher::Drain(std::vector<std::string>& paths) {
  alignas(inotify_event) char buffer[16384];
  bool any = false;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    // The descriptor is non-blocking: an empty queue gives -1, which ends the loop.
    if (n <= 0) return any;
    for (ssize_t at = 0; at < n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
      // Advance before any `continue`, or the loop would stay on the same record. `len` counts the
      // name's padding too.
      at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      if (ev->mask & IN_Q_OVERFLOW) {
        paths.emplace_back("");  // too much at once: the whole tree counts as changed
        any = true;
        continue;
      }
      auto dir = std::find_if(dirs_.begin(), dirs_.end(), [ev](const auto& d) { return d.first == ev->wd; });
      // Events about the watched folder itself carry no name.
      if (dir == dirs_.end() || ev->len == 0) continue;
      const std::string name(ev->name);
      if (EditorScratch(name)) continue;
      const std::string rel = dir->second.empty() ? name : dir->second + "/" + name;
      // WatchTree modifies dirs_ and so invalidates `dir`; `rel` is built beforehand.
      if ((ev->mask & IN_ISDIR) && (ev->mask & (IN_CREATE | IN_MOVED_TO))) WatchTree(root_ / rel);
      paths.push_back(rel);
      any = true;
    }
  }
}

SourceWatcher::Changes SourceWatcher::Wait(std::chrono::milliseconds limit, std::chrono::milliseconds quiet) {
  Changes changes;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return changes;
  changes.first = std::chrono::steady_clock::now();
  std::vector<std::string> paths;
  Drain(paths);
  // Until the tree is quiet: the rest of this save, and any saves right behind it; a tree
  // that never goes quiet (a build writing into it) is taken as it is after a second.
  const auto until = changes.first + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < until && ::poll(&p, 1, static_cast<int>(quiet.count())) > 0) Drain(paths);
  std::set<std::string> unique(paths.begin(), paths.end());
  // Can be empty although `first` is set, when only scratch files changed.
  changes.paths.assign(unique.begin(), unique.end());
  return changes;
}

}  // namespace serve
