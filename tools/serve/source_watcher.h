#pragma once
// Watches a content tree for changes (inotify): every folder below the root, folders made
// later included. A save is often several events (an editor writes a temporary file and
// renames it over the old one), so Wait gathers events until the tree has been quiet for a
// moment and reports each changed path once. Editors' own temporary and backup files
// (".name.swp", "name~", "4913") are passed over.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace serve {

class SourceWatcher {
 public:
  // Throws std::runtime_error with the system's reason when the tree cannot be watched.
  explicit SourceWatcher(std::filesystem::path root);
  ~SourceWatcher();
  SourceWatcher(const SourceWatcher&) = delete;
  SourceWatcher& operator=(const SourceWatcher&) = delete;

  // Blocks for at most `limit` for a first change, then until `quiet` passes without one;
  // the changed paths (relative to the root, "/"-separated, sorted) and when the first came.
  // Empty when nothing changed within `limit`.
  struct Changes {
    std::vector<std::string> paths;
    std::chrono::steady_clock::time_point first{};
  };
  Changes Wait(std::chrono::milliseconds limit, std::chrono::milliseconds quiet);

 private:
  void WatchTree(const std::filesystem::path& dir);
  // Reads what is waiting; false when nothing was.
  bool Drain(std::vector<std::string>& paths);

  std::filesystem::path root_;
  int fd_ = -1;
  std::vector<std::pair<int, std::string>> dirs_;  // watch -> folder below the root ("" for the root)
};

}  // namespace serve
