/*
 * Starts the game on an engine, in full or as a Lua host alone, and tells how it went. Start
 * stores the settings, registers the start-up command and builds the scene, then returns before
 * the scripts have run; their outcome arrives later in the shared report, which Result reads.
 * StartOffline brings the Lua host up before it returns, so RunChunk and RunFile can follow
 * directly. In development, Reload and ShowProblem put mistakes on an overlay while the run goes
 * on.
 */
#include "shell/game.h"

#include "lua/compat.h"

#include <csignal>
#include <filesystem>

#include "assets/kv_assetbundle_load.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/web_request.h"
#include "framework/app_const.h"
#include "framework/app_facade.h"
#include "framework/kv_util_channel.h"
#include "framework/lua_manager.h"
#include "framework/manager_name.h"
#include "framework/noti_const.h"
#include "framework/util.h"
#include "lua/state.h"
#include "sdk/qel_sdk_imp.h"
#include "sdk/sdk_simulator.h"
#include "sdk/sdk_simulator_bind.h"
#include "shell/play_script.h"
#include "shell/progress_line.h"
#include "shell/script_controls_bind.h"
#include "shell/session.h"
#include "shell/shell.h"
#include "shell/start_up_command.h"
#include "ui/reload_overlay.h"
#include "update/live_reload.h"
#include "update/start_report.h"

namespace shell {

namespace {

// The loader is there whenever a content tree is; its manifest opens when the tree has one
// (a tree of loose scripts has none, and its loads then fail with the loader's own error).
void StartBundleLoader() {
  Tessel::AppFacade& facade = Tessel::AppFacade::Instance();
  facade.AddManager<KvAssetbundleLoad>(Tessel::ManagerName::Assets);
  auto* loader = facade.GetManager<KvAssetbundleLoad>(Tessel::ManagerName::Assets);
  if (!loader) return;
  std::error_code ec;
  // Either the data directory or the packaged content may hold the manifest. The error_code
  // overloads make a path that cannot be examined count as absent instead of throwing.
  const bool hasManifest = std::filesystem::is_regular_file(Tessel::Util::DataPath() + "StreamingAssets", ec) ||
                           std::filesystem::is_regular_file(Tessel::Util::AppContentPath() + "StreamingAssets", ec);
  if (hasManifest) loader->StartRoutine(loader->Initialize(nullptr));
}

// What a channel's configuration gives on a phone: where the scripts find their game server.
void SetGameServer(const std::string& hostPort) {
  size_t colon = hostPort.rfind(':');
  Tessel::AppConst::SocketAddress = hostPort.substr(0, colon);
  Tessel::AppConst::SocketPort = std::stoi(hostPort.substr(colon + 1));
  engine::Log::Infof("cove: the game server is {}", hostPort);
}

}  // namespace

// The report and the play failure are shared pointers because the update driver's settings and the
// play script hold them too, and may outlive this object.
Game::Game(engine::Engine& engine)
    : engine_(engine),
      report_(std::make_shared<Tessel::StartReport>()),
      playFailure_(std::make_shared<std::string>()) {}

Game::~Game() {
  // The hook holds a plain pointer to this Game, so it must not outlive it.
  if (quitHook_) engine_.RemoveStageHook(quitHook_);
}

void Game::ShowProblem(const std::string& title, const std::string& text) {
  // The log gets the first line only; the overlay, present only in development, gets the whole
  // text.
  const std::string first = text.substr(0, text.find('\n'));
  engine::Log::Errorf("cove dev: {}: {}", title, first);
  if (overlay_) overlay_->Show(title, text);
}

std::string Game::Problem() const {
  return overlay_ && overlay_->shown() ? overlay_->title() + "\n" + overlay_->text() : std::string();
}

void Game::Reload(bool restart, std::function<void(const ReloadResult&)> done) {
  if (!dev_) {
    // `live_` exists only in development. `done` is called here as well, so a caller waiting for
    // it still gets an answer.
    done({false, "not reloaded: the game was not started for development", "the game was not started for development"});
    return;
  }
  // The callback keeps a copy of `done` but a plain `this`. `done` comes last, so Problem() asked
  // from inside it already reflects this reload.
  live_->Run(restart, [this, done](const Tessel::ReloadOutcome& outcome) {
    ReloadResult r{outcome.ok, outcome.Summary(), outcome.error};
    if (outcome.ok) {
      if (overlay_) overlay_->Clear();
    } else {
      ShowProblem(outcome.restarted ? "The game's scripts did not start again"
                                    : "Not reloaded: the game runs its last good content",
                  outcome.error);
    }
    done(r);
  });
}

StartResult Game::Result() const {
  // The causes are tried from the surest to the vaguest: scripts that started count as success
  // even if a signal ended the run later, then come the signal, the reported failure, the last
  // logged error and finally the run's limits.
  if (report_->scriptsStarted) return {true, "", *playFailure_};
  if (int sig = Session::StopSignal())
    return {false, std::string("stopped by ") + (sig == SIGINT ? "SIGINT" : "SIGTERM"), *playFailure_};
  if (!report_->failure.empty()) return {false, report_->failure, *playFailure_};
  std::string last = engine::Log::LastError();
  if (!last.empty()) return {false, last, *playFailure_};
  return {false, "the run ended before the update and the asset loader were done (more --frames or --seconds?)",
          *playFailure_};
}

ChunkResult Game::RunChunk(const std::string& name, const std::string& code, const std::vector<std::string>& args) {
  Tessel::LuaManager* host = Tessel::LuaManager::Instance();
  if (!host || !host->state()) return {false, "the Lua host did not start"};
  lua_State* L = host->state()->L();
  // For a chunk "a.lua" with arguments x and y this builds arg[0] = "a.lua", arg[1] = "x", arg[2]
  // = "y". The one extra slot is for index 0, which lies outside a Lua table's array part.
  lua_createtable(L, static_cast<int>(args.size()), 1);
  lua_pushstring(L, name.c_str());
  lua_rawseti(L, -2, 0);
  for (size_t i = 0; i < args.size(); ++i) {
    // Pushed with its length, so an argument with zero bytes in it arrives whole.
    lua_pushlstring(L, args[i].data(), args[i].size());
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  lua_setglobal(L, "arg");

  // The "@" tells Lua that the name is a file's, so messages begin with the name and line instead
  // of quoting the source.
  const std::string chunk = "@" + name;
  if (luaL_loadbuffer(L, code.data(), code.size(), chunk.c_str()) != LUA_OK) {
    // The message is copied before the pop, after which Lua may free it. lua_tostring gives null
    // for an error value that is neither a string nor a number.
    ChunkResult r{false, lua_tostring(L, -1) ? lua_tostring(L, -1) : "cannot load the chunk"};
    lua_pop(L, 1);
    return r;
  }
  // The loaded function is already on the stack; the arguments must lie above it in order, and
  // their count must match the one given to PCall.
  for (const std::string& a : args) lua_pushlstring(L, a.data(), a.size());
  ChunkResult r;
  r.ok = host->state()->PCall(static_cast<int>(args.size()), 0, &r.error);
  return r;
}

ChunkResult Game::RunFile(const std::string& path, const std::vector<std::string>& args) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return {false, path + " is a folder, not a Lua file"};
  std::string code, error;
  if (!engine::ReadFile(path, code, &error)) return {false, error};
  return RunChunk(path, code, args);
}

std::unique_ptr<Game> Start(engine::Engine& engine, const StartOptions& o) {
  // The settings go in before the scene is built, since the start-up reads them once frames run.
  // An empty option leaves the present value as it is, including one set by an earlier start in
  // this process.
  if (!o.sdkFile.empty()) qelsdk::DesktopSdkSimulator::InstallFromFile(o.sdkFile);
  if (!o.updateServer.empty()) KvUtil::desktopUpdateUrl = o.updateServer;
  if (!o.gameServer.empty()) SetGameServer(o.gameServer);
  if (!o.caFile.empty()) engine::WebRequest::SetCaFile(o.caFile);
  // The constructor is private and open to this friend function, which std::make_unique is not.
  std::unique_ptr<Game> game(new Game(engine));
  // This start's update driver: made by the start-up command with these settings.
  const Tessel::UpdateDriverSettings driver{o.fastUpdate, game->report_};
  // The command is created after this function has returned, so the lambda holds its own copy of
  // the settings.
  Tessel::AppFacade::Instance().RegisterCommand(Tessel::NotiConst::START_UP,
                                                [driver] { return std::make_unique<Tessel::StartUpCommand>(driver); });
  BuildStartScene(engine, o.showFps);

  if (o.terminal || !o.playScript.empty()) {
    engine::SceneObject* terminal = engine.scene().Create("Terminal");
    if (o.terminal) {
      terminal->AddComponent<ProgressLine>();
      DialogPrompt::Options prompt;
      prompt.answer = o.dialogs;
      terminal->AddComponent<DialogPrompt>()->Configure(prompt);
    }
    if (!o.playScript.empty()) {
      auto* play = terminal->AddComponent<PlayScript>();
      play->path = o.playScript;
      play->args = o.playArgs;
      // The same report and failure text that Result reads, so an error the play script stores
      // there comes out as `playFailure`.
      play->start = game->report_;
      play->failure = game->playFailure_;
      play->frameLimit = o.frameLimit;
      play->secondsLimit = o.secondsLimit;
    }
  }
  if (o.dev) {
    game->dev_ = true;
    game->live_ = std::make_unique<Tessel::LiveReload>();
    engine::SceneObject* shown = engine.scene().Create("ReloadOverlay");
    // `overlay_` is a plain pointer to a component of this object; surviving scene loads keeps it
    // valid.
    engine.scene().DontDestroyOnLoad(shown);
    game->overlay_ = shown->AddComponent<Tessel::ReloadOverlay>();
  }
  // A start that cannot go on ends the run, which then says why; in development it waits
  // for a fix, and says why on the screen.
  Game* g = game.get();
  // Looks at the report on every frame, as a failure can come at any time after the start.
  // `quitting_` makes it act once, in development too, where the problem is shown but the run goes
  // on. The pointer stays good when the unique_ptr is handed to the caller, since the Game itself
  // does not move.
  game->quitHook_ = engine.AddStageHook(engine::Stage::Input, [g] {
    if (g->report_->failure.empty() || g->quitting_) return;
    g->quitting_ = true;
    if (g->dev_)
      g->ShowProblem("The game's scripts did not start", g->report_->failure);
    else
      g->engine_.RequestQuit();
  });
  return game;
}

std::unique_ptr<Game> StartOffline(engine::Engine& engine, const OfflineOptions& o) {
  if (!o.sdkFile.empty()) qelsdk::DesktopSdkSimulator::InstallFromFile(o.sdkFile);
  std::unique_ptr<Game> game(new Game(engine));
  engine.scene().DontDestroyOnLoad(engine.scene().Create("GameManager"));
  Tessel::AppFacade& facade = Tessel::AppFacade::Instance();
  // The Lua host first, as in the start-up list. A developer's own file: the whole standard
  // library (the game's state goes without running programs and loading native code).
  facade.AddManager<Tessel::LuaManager>(Tessel::ManagerName::Lua, lua::Libraries::Full);
  if (o.managers) AddOfflineStartUpParts(engine, facade);
  // With a simulated SDK the bridge starts as the update driver would start it.
  if (!o.sdkFile.empty()) qelsdk::QelSdkImp::Instance().Init();
  if (o.bundleLoader) StartBundleLoader();

  Tessel::LuaManager* host = Tessel::LuaManager::Instance();
  if (!host || !host->state()) {
    // The Game is returned all the same, so that Result can give this cause.
    game->report_->failure = "the Lua host did not start";
    return game;
  }
  BindExecControls(*host->state());
  qelsdk::BindSdkSimulator(*host->state());
  // Added before the data directory's folder because the search follows this order: a module
  // beside the script wins over one of the same name in lua/.
  if (!o.scriptFolder.empty()) host->searcher().AddFolder(o.scriptFolder);
  host->searcher().AddFolder(Tessel::Util::DataPath() + "lua");
  host->AttachDriver();  // global Update(dt, unscaledDt) / LateUpdate() run each frame
  // No update driver runs here to set this; without it Result would report a failed start.
  game->report_->scriptsStarted = true;
  return game;
}

}  // namespace shell
