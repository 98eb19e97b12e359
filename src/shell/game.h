#pragma once
// Starting the game on an engine (made by shell::Session): the app says what it wants in an
// options struct and is told how the start went in a result, instead of setting and reading
// the subsystems' globals.
//
//   shell::Start         the game as it ships: the start scene, whose Main starts the
//                        start-up list on frame 1 (update, asset loader, the game's scripts).
//   shell::StartOffline  the Lua host alone, or with the managers that need no server, for
//                        scripts run on their own (`cove exec`).
//
// A Game holds its own start report and binds the extras of its scripts (the script
// controls, the SDK stand-in's table) into its own Lua host rather than through a
// process-wide list, so a second start in one process, or a fresh host for a restart of the
// scripts, begins from nothing left over.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/dialog_prompt.h"

namespace engine {
class Engine;
}
namespace Tessel {
struct StartReport;
class LiveReload;
class ReloadOverlay;
}  // namespace Tessel

namespace shell {

struct StartOptions {
  std::string sdkFile;       // the desktop SDK stand-in's configuration (empty: its built-in answers)
  std::string updateServer;  // the content server on the desktop (empty: the build setting)
  std::string gameServer;    // HOST:PORT of the game server (the scripts' AppConst.SocketAddress, SocketPort)
  std::string caFile;        // the CAs an https content server must be signed by (empty: the system's)
  bool fastUpdate = false;   // the update's files several at a time
  bool showFps = false;      // the frame-rate display from the start
  // The terminal's view of the loading screen: the update's progress line and its dialogs
  // answered as `dialogs` says.
  bool terminal = false;
  DialogPrompt::Answer dialogs = DialogPrompt::Answer::Nobody;
  // A Lua file that plays the game once its scripts started (shell/play_script.h); the run
  // ends when it returns.
  std::string playScript;
  std::vector<std::string> playArgs;
  // The run's limits (0: none), as given to the frame loop: a play script holding its frame
  // past them is stopped.
  int64_t frameLimit = 0;
  double secondsLimit = 0;
  // `cove dev`: the game takes new versions while it runs (Game::Reload), mistakes are shown
  // over the frames, and a start that fails waits for a fix instead of ending the run.
  bool dev = false;
};

struct OfflineOptions {
  std::string sdkFile;    // the desktop SDK stand-in's configuration; its bridge starts too
  bool managers = false;  // also the start-up list's managers that need no server
  // The bundle loader, its manifest opened when the content has one (a content tree was given).
  bool bundleLoader = false;
  // `require` looks here first, then in the data directory's lua/ tree.
  std::string scriptFolder;
};

// How the start went: asked once the frames have ended (or at any frame, for how far it got).
struct StartResult {
  bool started = false;     // the game's scripts started (Main and Game.OnInitOK ran); offline: the Lua host is up
  std::string cause;        // when not: why, in one line
  std::string playFailure;  // the play script's error; empty when it did not fail
};

// What a reload while the game runs did (Game::Reload).
struct ReloadResult {
  bool ok = false;
  std::string summary;  // one line: what ran again, was reopened or started again, or why not
  std::string error;    // when not ok: the mistake, readable (a script's place and message)
};

struct ChunkResult {
  bool ok = false;
  std::string error;  // the load error or the traceback
};

class Game {
 public:
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  StartResult Result() const;

  // Runs `code` in the game's Lua host as the chunk `name`, with `args` as its `...` and as
  // the global `arg` table (arg[0] is `name`).
  ChunkResult RunChunk(const std::string& name, const std::string& code, const std::vector<std::string>& args);
  // The Lua file at `path` run as RunChunk does, named by its path; a file that cannot be read
  // (a folder among them, which would read as an empty script) fails with why.
  ChunkResult RunFile(const std::string& path, const std::vector<std::string>& args);

  // A game started with `dev`, once its content server holds a newer version: fetches it as
  // an update does and takes in what changed (update/live_reload.h); `restart` says content
  // changed that no update carries. A mistake goes on the overlay (and one log line) and the
  // game runs on with what it had; a good reload clears the overlay. Main thread.
  void Reload(bool restart, std::function<void(const ReloadResult&)> done);
  // A mistake found before the content reached the server (the packer's reason), shown the
  // same way until the next good reload.
  void ShowProblem(const std::string& title, const std::string& text);
  // What the overlay shows ("" when nothing).
  std::string Problem() const;

 private:
  explicit Game(engine::Engine& engine);
  friend std::unique_ptr<Game> Start(engine::Engine& engine, const StartOptions& options);
  friend std::unique_ptr<Game> StartOffline(engine::Engine& engine, const OfflineOptions& options);

  engine::Engine& engine_;
  std::shared_ptr<Tessel::StartReport> report_;
  std::shared_ptr<std::string> playFailure_;
  int quitHook_ = 0;
  bool quitting_ = false;
  bool dev_ = false;
  std::unique_ptr<Tessel::LiveReload> live_;
  Tessel::ReloadOverlay* overlay_ = nullptr;  // on an object of the start scene, kept across restarts
};

// Throws std::runtime_error with a message fit for the user (an SDK file it cannot read).
std::unique_ptr<Game> Start(engine::Engine& engine, const StartOptions& options);
std::unique_ptr<Game> StartOffline(engine::Engine& engine, const OfflineOptions& options);

}  // namespace shell
