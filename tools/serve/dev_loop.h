#pragma once
// `cove dev`'s loop around a running game: the content tree is packed (by `cove pack`, as a
// process of its own, into OUT with its cache) into a working folder, its server tree served
// on loopback, and the tree watched; after each save the tree is packed again as the next
// content version and the running game is told to take it in (the app hands it to the shell's
// Game::Reload, which does so through its update, as a player's shell would). One version at a time: saves made
// meanwhile go into the next. A tree that does not pack (a template that no longer parses) is shown over the game,
// which runs on with its last good content.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "serve/dev_server.h"

namespace serve {

struct DevOptions {
  std::filesystem::path src;
  std::filesystem::path work;  // OUT of the packer, the data and persistent folders
  std::filesystem::path signingKey;
  std::vector<std::filesystem::path> trustedKeys;
  // How long a save must be quiet before it is packed: an editor's write and rename, a tool
  // that writes several files.
  std::chrono::milliseconds quiet{30};
};

// $XDG_CACHE_HOME/cove/dev/<tree>-<digest of its path>: a working folder per tree, outside it.
std::filesystem::path DefaultWorkFolder(const std::filesystem::path& src);

// What the loop asks of the running game, always on the main thread.
struct DevTarget {
  // Called once the version taken in is running (`ok`) or refused; `summary` says what ran
  // again, was reopened or started again.
  using Taken = std::function<void(bool ok, const std::string& summary)>;
  // Take in the version now on the server; `restart`: content changed that no update carries.
  std::function<void(bool restart, Taken taken)> takeIn;
  // A tree that did not pack: shown until the next good version.
  std::function<void(const std::string& title, const std::string& text)> showProblem;
};

class DevLoop {
 public:
  explicit DevLoop(DevOptions options);
  ~DevLoop();  // stops watching and serving
  DevLoop(const DevLoop&) = delete;
  DevLoop& operator=(const DevLoop&) = delete;

  // Packs the tree as its first version (pack.json's), starts serving it and watching the
  // tree, with a fresh data folder; false with the reason (the packer's own words).
  bool Prepare(std::string& error);
  std::filesystem::path Package() const { return options_.work / "out/package"; }
  std::filesystem::path Data() const { return options_.work / "data"; }
  std::filesystem::path Persistent() const { return options_.work / "persistent"; }
  std::string ServerUrl() const { return server_ ? server_->BaseUrl() : std::string(); }

  // From now on each save becomes a version `target` takes in. Main thread.
  void Start(DevTarget target);

 private:
  struct Shared;
  struct Packed {
    bool ok = false;
    long long version = 0;
    std::string error;
  };
  // `cove pack SRC OUT` as a process; `version` < 0: pack.json's.
  Packed Pack(long long version) const;
  void Loop();

  DevOptions options_;
  std::unique_ptr<DevServer> server_;
  std::shared_ptr<Shared> shared_;
  long long version_ = 0;
  std::thread thread_;
};

}  // namespace serve
