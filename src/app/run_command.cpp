#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "app/cli_checks.h"
#include "app/commands.h"
#include "app/desktop_platform.h"
#include "app/frame_output.h"
#include "engine/core/log.h"
#include "shell/dialog_prompt.h"
#include "shell/game.h"
#include "shell/session.h"

namespace app {

namespace {

struct RunFlags {
  PlatformFlags platform;
  shell::SessionOptions session;  // its sound device: set from --null-audio
  int64_t frames = 0;
  double seconds = 0;
  bool headless = false;
  std::string sdkFile;      // desktop SDK simulator configuration
  std::string server;       // content server on desktop
  std::string gameServer;   // HOST:PORT of the game server (AppConst.SocketAddress, SocketPort)
  std::string caFile;       // the CAs an https content server's certificate must chain to
  bool yes = false;         // answer the loading screen's dialogs: confirm, retry
  FrameOutputFlags output;  // window, screenshots
  bool fastUpdate = false;  // the update's files several at a time (or COVE_FAST_UPDATE=1)
  bool showFps = false;     // the frame-rate display from the start
  bool nullAudio = false;   // the null device even when a sound card is there
  std::string script;       // a Lua file that plays the game once its scripts started
  std::vector<std::string> scriptArgs;
  bool fixedStep = false;  // --fixed-step
  bool realStep = false;   // --no-fixed-step
  bool fixedStepGiven = false;
};

// A recording (a --script play, --screenshot, --screenshot-every) must show the same moment
// at the same frame on every run, so headless it steps game time by exactly one frame's worth
// unless told otherwise. A window stays on the wall clock: someone watching it expects the
// game to keep up with their own time. Either way the frames stay paced to the frame rate
// (see engine::Engine::Run), so the update's downloads, timeouts and watchdog, which run
// before the scripts start and measure real time, behave as in any other run.
bool UseFixedStep(const RunFlags& f) {
  if (f.fixedStepGiven) return f.fixedStep;
  const FrameOutputFlags& o = f.output;
  return !o.window && (!f.script.empty() || !o.screenshots.empty() || !o.every.empty());
}

bool FastUpdateSetting(bool flag) {
  const char* env = std::getenv("COVE_FAST_UPDATE");
  return flag || (env && std::string_view(env) == "1");
}

shell::StartOptions StartOptionsOf(const RunFlags& f) {
  shell::StartOptions o;
  o.sdkFile = f.sdkFile;
  o.updateServer = f.server;
  o.gameServer = f.gameServer;
  o.fastUpdate = FastUpdateSetting(f.fastUpdate);
  o.showFps = f.showFps;
  o.terminal = true;
  o.dialogs = shell::DialogPrompt::ForThisProcess(f.yes);
  o.caFile = f.caFile;
  o.playScript = f.script;
  o.playArgs = f.scriptArgs;
  o.frameLimit = f.frames;
  o.secondsLimit = f.seconds;
  return o;
}

// 0 once the game's scripts started; else 1, and the cause is the last line.
int Run(const RunFlags& f) {
  shell::Session::InstallSignalHandlers();
  shell::StartResult result;
  std::string missing;  // pictures asked for and not written
  {
    shell::SessionOptions so = f.session;
    so.platform = MakePlatform(f.platform);
    shell::Session s(so);
    engine::Engine& e = s.engine();
    std::unique_ptr<shell::Game> game = shell::Start(e, StartOptionsOf(f));
    FrameOutput output(e, f.output);
    if (UseFixedStep(f)) {
      e.SetFixedStep(true);
      engine::Log::Infof("cove: a fixed time step: each frame advances game time by 1/{} s", e.targetFrameRate());
    }
    int64_t frames = e.Run(f.frames, f.seconds);
    engine::Log::Infof("cove: stopped after {} frames ({:.2f} s)", frames, e.time().realtimeSinceStartup);
    s.FinishAudio();
    result = game->Result();
    missing = output.Missing(frames);
  }
  if (result.started && result.playFailure.empty() && missing.empty()) return 0;
  std::fflush(stdout);
  if (result.started && !result.playFailure.empty()) {
    std::fprintf(stderr, "cove run: the run script failed: %s\n", result.playFailure.c_str());
    return 1;
  }
  if (result.started) {
    std::fprintf(stderr, "cove run: %s\n", missing.c_str());
    return 1;
  }
  std::fprintf(stderr, "cove run: the game's scripts did not start: %s\n", result.cause.c_str());
  return 1;
}

}  // namespace

void AddRunCommand(CLI::App& cli) {
  auto flags = std::make_shared<RunFlags>();
  CLI::App* run = cli.add_subcommand("run", "Run the shell: start-up, content update, then the game's scripts");
  run->add_option("--package", flags->platform.package,
                  "Package content: a folder, or the package zip with --platform android");
  run->add_option("--data", flags->platform.data, "Writable data directory (default: $XDG_DATA_HOME/cove_game/)");
  run->add_option("--persistent", flags->platform.persistent,
                  "Engine storage for preferences and logs (default: $XDG_DATA_HOME/cove)");
  run->add_option("--platform", flags->platform.platform, "windows (desktop), android, ios or webgl")
      ->capture_default_str();
  auto* frames = run->add_option("--frames", flags->frames,
                                 "Stop after N frames (without --frames or --seconds: until the game quits, the "
                                 "window closes, or Ctrl-C)")
                     ->check(AboveZero());
  auto* seconds = run->add_option("--seconds", flags->seconds, "Stop after S seconds")->check(AboveZero());
  frames->excludes(seconds);
  run->add_option("--server", flags->server,
                  "Content server base URL on desktop (default: the build setting COVE_TEST_SERVER)");
  run->add_option("--game-server", flags->gameServer,
                  "HOST:PORT of the game server (AppConst.SocketAddress and SocketPort for the scripts)")
      ->check(HostPort());
  run->add_option("--ca-file", flags->caFile,
                  "PEM file of the certificate authorities an https content server must be signed by (a private "
                  "CA), instead of the system's store")
      ->check(CLI::ExistingFile);
  auto* headless =
      run->add_flag("--headless", flags->headless, "No window (the default; frames still go to the screen buffer)");
  AddFrameOutputOptions(*run, flags->output, headless);
  run->add_option("--log-level", flags->session.logLevel, "info, warning, error or off")->capture_default_str();
  run->add_option("--log-file", flags->session.logFile, "Also append the engine log to this file");
  run->add_option("--audio-out", flags->session.audioOut,
                  "Record the mixed sound to this WAV file (with or without a sound device)");
  run->add_flag("--null-audio", flags->nullAudio,
                "Mix on the null device (in step with the engine clock) even when a sound card is there");
  run->add_option("--sdk", flags->sdkFile, "JSON file configuring the desktop SDK simulator")->check(CLI::ExistingFile);
  AddScreenOptions(*run, flags->platform);
  run->add_flag("--yes", flags->yes,
                "Answer the loading screen's dialogs: confirm a large download, retry a failed update (3 times)");
  run->add_flag("--fast-update", flags->fastUpdate,
                "Fetch the update's files up to 8 at a time (same notices and order; also COVE_FAST_UPDATE=1)");
  run->add_flag("--show-fps", flags->showFps, "Draw the frame rate in the top-left corner (as KvUtil.ShowFPS(true))");
  auto* script = run->add_option("--script", flags->script,
                                 "A Lua file that plays the game once its scripts started (coroutine.yield(n) waits "
                                 "n frames; Input.Inject*, Engine.Screenshot); the run ends when it returns")
                     ->check(CLI::ExistingFile);
  run->add_option("--script-arg", flags->scriptArgs, "A value for the --script file's ... (repeatable)")->needs(script);
  // Two plain flags rather than one with a negated name, whose help line reads "{false}".
  auto* fixedStep = run->add_flag("--fixed-step", flags->fixedStep,
                                  "Each frame advances game time by exactly 1/frame rate, not by the time since the "
                                  "last frame, so frame N is the same moment on every run; frames stay paced to the "
                                  "frame rate. The default with --script, --screenshot or --screenshot-every unless "
                                  "--window");
  auto* realStep = run->add_flag("--no-fixed-step", flags->realStep,
                                 "Each frame advances game time by the time since the last frame, even with --script "
                                 "or a --screenshot")
                       ->excludes(fixedStep);
  run->footer(
      "Exit status: 0 once the game's scripts started (Main and Game.OnInitOK ran); 1 when they did not, the "
      "--script failed or a --screenshot was not written, with the cause as the last line; 2 for wrong options.");
  run->callback([flags, fixedStep, realStep] {
    flags->session.soundDevice = !flags->nullAudio;
    flags->fixedStepGiven = fixedStep->count() > 0 || realStep->count() > 0;
    if (RunParsedCommand()) ExitCode() = Run(*flags);
  });
}

}  // namespace app
