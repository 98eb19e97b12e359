// `cove exec SCRIPT.lua [ARGS...]`: runs a Lua file inside the shell's environment,
// headless, on the engine's virtual clock: every bound class is there, the Lua host is
// registered ("LuaScriptMgr") with its per-frame driver, and Engine.Step(frames, dt)
// advances frames. With --managers the start-up list's managers that need no server are
// there too (panels, pools, sound, UI roots...), without the network and the update. The
// exit status is the script's (os.exit), 0 when it ends, or 1 on an uncaught error
// (traceback on stderr). Game teams test their scripts with it.
#include <CLI/CLI.hpp>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/cli_checks.h"
#include "app/commands.h"
#include "shell/game.h"
#include "shell/session.h"

namespace app {

namespace {

struct ExecFlags {
  shell::SessionOptions session;
  std::string script;
  std::vector<std::string> args;
  std::string sdkFile;    // desktop SDK simulator configuration
  bool managers = false;  // the offline start-up list, not only the Lua host
};

int Exec(const ExecFlags& f) {
  namespace fs = std::filesystem;
  shell::SessionOptions so = f.session;
  if (so.prefsPath.empty()) so.prefsPath = ":memory:";
  shell::Session::InstallSignalHandlers();  // a script stuck in a loop stops with an error
  shell::Session session(so);
  shell::OfflineOptions oo;
  oo.sdkFile = f.sdkFile;
  oo.managers = f.managers;
  // With a content tree the bundle loader starts as at a real start (its manifest opened), so
  // scripts that load bundles can be tested here.
  oo.bundleLoader = !f.session.platform.package.empty() || !f.session.platform.data.empty();
  // `require` finds modules beside the script, then in the data directory's lua/ tree.
  oo.scriptFolder = fs::absolute(fs::path(f.script)).parent_path().string();
  std::unique_ptr<shell::Game> game = shell::StartOffline(session.engine(), oo);
  if (shell::StartResult started = game->Result(); !started.started) {
    std::fprintf(stderr, "cove exec: %s\n", started.cause.c_str());
    return 1;
  }
  if (shell::ChunkResult run = game->RunFile(f.script, f.args); !run.ok) {
    std::fprintf(stderr, "cove exec: %s\n", run.error.c_str());
    return 1;
  }
  // A script that caught the interrupt (pcall, coroutine.resume) and then ended was still
  // stopped from outside: a test run cut short must not pass.
  if (int sig = shell::Session::StopSignal(); sig != 0) {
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
