// `cove exec SCRIPT.lua [ARGS...]`: runs a Lua file inside the shell's environment,
// headless, on the engine's virtual clock: every bound class is there, the Lua host is
// registered ("LuaScriptMgr") with its per-frame driver, and Engine.Step(frames, dt)
// advances frames. With --managers the start-up list's managers that need no server are
// there too (panels, pools, sound, UI roots...), without the network and the update. The
// exit status is the script's (os.exit), 0 when it ends, or 1 on an uncaught error
// (traceback on stderr). Game teams test their scripts with it.
#include <CLI/CLI.hpp>
#include <lua.hpp>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/exec_frames_bind.h"
#include "app/shell_session.h"
#include "assets/kv_assetbundle_load.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "framework/app_facade.h"
#include "framework/lua_manager.h"
#include "framework/manager_name.h"
#include "framework/util.h"
#include "lua/binder.h"
#include "sdk/qel_sdk_imp.h"
#include "sdk/sdk_simulator.h"
#include "sdk/sdk_simulator_bind.h"
#include "shell/shell.h"

namespace app {

namespace {

struct ExecFlags {
  SessionOptions session;
  std::string script;
  std::vector<std::string> args;
  std::string sdkFile;    // desktop SDK simulator configuration
  bool managers = false;  // the offline start-up list, not only the Lua host
};

void Step(std::optional<int> frames, std::optional<float> dt) {
  int n = frames.value_or(1);
  if (n < 0) throw std::invalid_argument("frames must not be negative");
  engine::Engine::Get().StepFrames(n, dt.value_or(1.0f / 60.0f));
}
void SendFocus(bool focus) { engine::Engine::Get().SendFocus(focus); }
void SendPause(bool pause) { engine::Engine::Get().SendPause(pause); }

// os.exit ends the process at once with the script's status; the engine log is closed
// first so nothing written is lost. (Stack objects are not unwound: the process ends.)
// os.exit(code, true) closes the Lua state first, as standard Lua does: the scripts'
// finalizers and to-be-closed variables run.
int Exit(lua_State* L) {
  int code = EXIT_SUCCESS;
  if (lua_isboolean(L, 1))
    code = lua_toboolean(L, 1) ? EXIT_SUCCESS : EXIT_FAILURE;
  else if (!lua_isnoneornil(L, 1))
    code = static_cast<int>(luaL_checkinteger(L, 1));
  if (lua_toboolean(L, 2)) lua_close(L);
  engine::Log::OpenFile("");
  std::fflush(nullptr);
  std::_Exit(code);
}

void BindExec(lua::State& s) {
  lua::StaticClass engineTable(s, "Engine");
  engineTable.Static<&Step>("Step")
      .Static<&Screenshot>("Screenshot")
      .Static<&SendFocus>("SendFocus")
      .Static<&SendPause>("SendPause");
  BindFrameClock(engineTable);
  BindExecInput(s);
  lua_State* L = s.L();
  lua_getglobal(L, "os");
  lua_pushcfunction(L, Exit);
  lua_setfield(L, -2, "exit");
  lua_pop(L, 1);
}

// The loader is there whenever a content tree is; its manifest opens when the tree has one
// (a tree of loose scripts has none, and its loads then fail with the loader's own error).
void StartBundleLoader() {
  Tessel::AppFacade& facade = Tessel::AppFacade::Instance();
  facade.AddManager<KvAssetbundleLoad>(Tessel::ManagerName::Assets);
  auto* loader = facade.GetManager<KvAssetbundleLoad>(Tessel::ManagerName::Assets);
  if (!loader) return;
  std::error_code ec;
  const bool hasManifest = std::filesystem::is_regular_file(Tessel::Util::DataPath() + "StreamingAssets", ec) ||
                           std::filesystem::is_regular_file(Tessel::Util::AppContentPath() + "StreamingAssets", ec);
  if (hasManifest) loader->StartRoutine(loader->Initialize(nullptr));
}

int Exec(const ExecFlags& f) {
  namespace fs = std::filesystem;
  // A folder opens as a stream that reads nothing: it would run as an empty script.
  std::error_code ec;
  if (fs::is_directory(f.script, ec)) {
    std::fprintf(stderr, "cove exec: %s is a folder, not a Lua file\n", f.script.c_str());
    return 1;
  }
  std::string code, error;
  if (!engine::ReadFile(f.script, code, &error)) {
    std::fprintf(stderr, "cove exec: %s\n", error.c_str());
    return 1;
  }

  SessionOptions so = f.session;
  so.startScene = false;  // no start-up chain: the script drives
  if (so.prefsPath.empty()) so.prefsPath = ":memory:";
  if (!f.sdkFile.empty()) qelsdk::DesktopSdkSimulator::InstallFromFile(f.sdkFile);
  ShellSession::InstallSignalHandlers();  // a script stuck in a loop stops with an error
  ShellSession session(so);
  engine::Engine& e = session.engine();
  e.scene().DontDestroyOnLoad(e.scene().Create("GameManager"));

  // A developer's own file: the whole standard library (the game's state goes without
  // running programs and loading native code).
  Tessel::LuaManager::libraries = lua::Libraries::Full;
  shell::AddBinder(&BindExec);
  shell::AddBinder(&qelsdk::BindSdkSimulator);
  if (f.managers)
    shell::AddOfflineStartUpParts(e, Tessel::AppFacade::Instance());  // the Lua host first
  else
    Tessel::AppFacade::Instance().AddManager<Tessel::LuaManager>(Tessel::ManagerName::Lua);
  shell::RemoveBinder(&BindExec);
  shell::RemoveBinder(&qelsdk::BindSdkSimulator);
  // With a simulated SDK the bridge starts as the update driver would start it.
  if (!f.sdkFile.empty()) qelsdk::QelSdkImp::Instance().Init();
  // With a content tree the bundle loader starts as at a real start (its manifest opened), so
  // scripts that load bundles can be tested here.
  if (!f.session.platform.package.empty() || !f.session.platform.data.empty()) StartBundleLoader();
  Tessel::LuaManager* host = Tessel::LuaManager::Instance();
  if (!host || !host->state()) {
    std::fprintf(stderr, "cove exec: the Lua host did not start\n");
    return 1;
  }
  // `require` finds modules beside the script, then in the data directory's lua/ tree.
  fs::path dir = fs::absolute(fs::path(f.script)).parent_path();
  host->searcher().AddFolder(dir.string());
  host->searcher().AddFolder(Tessel::Util::DataPath() + "lua");
  host->AttachDriver();  // global Update(dt, unscaledDt) / LateUpdate() run each frame

  lua_State* L = host->state()->L();
  lua_createtable(L, static_cast<int>(f.args.size()), 1);
  lua_pushstring(L, f.script.c_str());
  lua_rawseti(L, -2, 0);
  for (size_t i = 0; i < f.args.size(); ++i) {
    lua_pushlstring(L, f.args[i].data(), f.args[i].size());
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  lua_setglobal(L, "arg");

  const std::string chunk = "@" + f.script;
  if (luaL_loadbuffer(L, code.data(), code.size(), chunk.c_str()) != LUA_OK) {
    std::fprintf(stderr, "cove exec: %s\n", lua_tostring(L, -1));
    lua_pop(L, 1);
    return 1;
  }
  for (const std::string& a : f.args) lua_pushlstring(L, a.data(), a.size());
  error.clear();
  if (!host->state()->PCall(static_cast<int>(f.args.size()), 0, &error)) {
    std::fprintf(stderr, "cove exec: %s\n", error.c_str());
    return 1;
  }
  // A script that caught the interrupt (pcall, coroutine.resume) and then ended was still
  // stopped from outside: a test run cut short must not pass.
  if (int sig = ShellSession::StopSignal(); sig != 0) {
    std::fprintf(stderr, "cove exec: the script ended after a stop request (%s)\n",
                 sig == SIGINT ? "interrupt" : "termination request");
    return 128 + sig;
  }
  return 0;
}

}  // namespace

void AddExecCommand(CLI::App& cli) {
  auto flags = std::make_shared<ExecFlags>();
  CLI::App* cmd = cli.add_subcommand(
      "exec", "Run a Lua script in the shell's environment (headless, virtual clock): exec [OPTIONS] SCRIPT [ARGS...]");
  cmd->add_option("--data", flags->session.platform.data, "Writable data directory (its lua/ tree is searched too)");
  cmd->add_option("--package", flags->session.platform.package, "Package content folder");
  cmd->add_option("--persistent", flags->session.platform.persistent, "Engine storage for logs");
  cmd->add_option("--prefs", flags->session.prefsPath, "Preferences file (default: in memory)");
  cmd->add_option("--platform", flags->session.platform.platform, "windows (desktop), android, ios or webgl")
      ->capture_default_str();
  cmd->add_option("--log-level", flags->session.logLevel, "info, warning, error or off")->capture_default_str();
  cmd->add_option("--log-file", flags->session.logFile, "Also append the engine log to this file");
  cmd->add_option("--audio-out", flags->session.audioOut,
                  "Record the mixed sound (null device, in step with Engine.Step) to this WAV file");
  cmd->add_flag("--managers", flags->managers,
                "Start the managers of the start-up list that need no server (PanelManager, ObjectPoolManager, "
                "SoundManager, UIManager with the package's UI roots...): no network, no update");
  cmd->add_option("--sdk", flags->sdkFile, "JSON file configuring the desktop SDK simulator (SdkSimulator table)")
      ->check(CLI::ExistingFile);
  AddScreenOptions(*cmd, flags->session.platform);
  // Everything from the script on belongs to it (arg[1]..., and ...), options included: the
  // script is not a positional of its own, as the parser would still read options after one
  // (`exec t.lua --data x` would set exec's --data); the first word that is no option ends the
  // options, and the script is that word.
  cmd->prefix_command();
  cmd->footer(
      "SCRIPT: the Lua file to run. Words after it, options too, are the script's arguments.\n"
      "The script is your own file on your machine, so it has the whole standard library (os.execute, io.popen, "
      "package.loadlib); the game's state under cove run, as on a device, has none of these three.");
  cmd->callback([flags, cmd] {
    std::vector<std::string> words = cmd->remaining();
    if (words.empty()) throw CLI::RequiredError("SCRIPT");  // a wrong command line, told as the parser tells one
    flags->script = words.front();
    flags->args.assign(words.begin() + 1, words.end());
    if (RunParsedCommand()) ExitCode() = Exec(*flags);
  });
}

}  // namespace app
