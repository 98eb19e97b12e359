#pragma once
// `cove dev`'s reload: once the content server holds a newer version, the running game
// fetches it through the update driver as a player's update would (CheckForUpdate), then
// takes in what changed:
//   - script bundles: the changed modules run again in the running Lua state, then the
//     scripts' Game.OnReload(modules) (LuaManager::ReloadScripts);
//   - asset bundles: reopened, their assets handed to their users, their pools dropped, their
//     panels made again (assets/bundle_reload.h);
//   - anything else (Main.lua, the bundle manifest, loose pictures, the protocols, and what
//     no update carries: the package's start-up templates, pack.json): the game's scripts
//     start again (GameManager::RestartScripts).
// A script that does not compile leaves the game as it was, and what the update brought stays
// pending: it is taken in with the next version that compiles.
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Tessel {

struct ReloadOutcome {
  bool ok = false;         // the game runs the new content
  bool restarted = false;  // by starting its scripts again
  std::vector<std::string> modules, bundles, panels;
  std::string error;  // when not ok: why, with the script's place and message
  // "reloaded Logic/Effects; bundle login.assetbundle (panel LoginPanel)" and the like.
  std::string Summary() const;
};

class LiveReload {
 public:
  // `restart`: content changed that no update carries. Main thread; `done` is called once.
  void Run(bool restart, std::function<void(const ReloadOutcome&)> done);

 private:
  void Apply(const std::vector<std::string>& files, bool restart, std::function<void(const ReloadOutcome&)> done);

  std::set<std::string> pending_;  // fetched, not yet taken in
  bool restartPending_ = false;
};

}  // namespace Tessel
