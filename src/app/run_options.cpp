#include "app/run_options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/cli_checks.h"
#include "engine/core/log.h"
#include "shell/dialog_prompt.h"
#include "shell/game.h"

namespace app {

namespace {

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

}  // namespace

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

int RunGame(const RunFlags& f, const shell::StartOptions& start, const std::string& command,
            const WhileRunning& whileRunning) {
  shell::Session::InstallSignalHandlers();
  shell::StartResult result;
  std::string missing;  // pictures asked for and not written
  {
    shell::SessionOptions so = f.session;
    so.platform = MakePlatform(f.platform);
    shell::Session s(so);
    engine::Engine& e = s.engine();
    std::unique_ptr<shell::Game> game = shell::Start(e, start);
    FrameOutput output(e, f.output);
    if (UseFixedStep(f)) {
      e.SetFixedStep(true);
      engine::Log::Infof("cove: a fixed time step: each frame advances game time by 1/{} s", e.targetFrameRate());
    }
    std::shared_ptr<void> running = whileRunning ? whileRunning(e, *game) : nullptr;
    int64_t frames = e.Run(f.frames, f.seconds);
    running.reset();
    engine::Log::Infof("cove: stopped after {} frames ({:.2f} s)", frames, e.time().realtimeSinceStartup);
    s.FinishAudio();
    result = game->Result();
    missing = output.Missing(frames);
  }
  if (result.started && result.playFailure.empty() && missing.empty()) return 0;
  std::fflush(stdout);
  if (result.started && !result.playFailure.empty()) {
    std::fprintf(stderr, "%s: the run script failed: %s\n", command.c_str(), result.playFailure.c_str());
    return 1;
  }
  if (result.started) {
    std::fprintf(stderr, "%s: %s\n", command.c_str(), missing.c_str());
    return 1;
  }
  std::fprintf(stderr, "%s: the game's scripts did not start: %s\n", command.c_str(), result.cause.c_str());
  return 1;
}

void PlayOptions::Finish(RunFlags& flags) const {
  flags.session.soundDevice = !flags.nullAudio;
  flags.fixedStepGiven = fixedStep->count() > 0 || realStep->count() > 0;
}

PlayOptions AddPlayOptions(CLI::App& run, RunFlags& flags) {
  auto* frames = run.add_option("--frames", flags.frames,
                                "Stop after N frames (without --frames or --seconds: until the game quits, the "
                                "window closes, or Ctrl-C)")
                     ->check(AboveZero());
  auto* seconds = run.add_option("--seconds", flags.seconds, "Stop after S seconds")->check(AboveZero());
  frames->excludes(seconds);
  run.add_option("--game-server", flags.gameServer,
                 "HOST:PORT of the game server (AppConst.SocketAddress and SocketPort for the scripts)")
      ->check(HostPort());
  run.add_option("--ca-file", flags.caFile,
                 "PEM file of the certificate authorities an https content server must be signed by (a private "
                 "CA), instead of the system's store")
      ->check(CLI::ExistingFile);
  auto* headless =
      run.add_flag("--headless", flags.headless, "No window (the default; frames still go to the screen buffer)");
  AddFrameOutputOptions(run, flags.output, headless);
  run.add_option("--log-level", flags.session.logLevel, "info, warning, error or off")->capture_default_str();
  run.add_option("--log-file", flags.session.logFile, "Also append the engine log to this file");
  run.add_option("--audio-out", flags.session.audioOut,
                 "Record the mixed sound to this WAV file (with or without a sound device)");
  run.add_flag("--null-audio", flags.nullAudio,
               "Mix on the null device (in step with the engine clock) even when a sound card is there");
  run.add_option("--sdk", flags.sdkFile, "JSON file configuring the desktop SDK simulator")->check(CLI::ExistingFile);
  AddScreenOptions(run, flags.platform);
  run.add_flag("--yes", flags.yes,
               "Answer the loading screen's dialogs: confirm a large download, retry a failed update (3 times)");
  run.add_flag("--fast-update", flags.fastUpdate,
               "Fetch the update's files up to 8 at a time (same notices and order; also COVE_FAST_UPDATE=1)");
  run.add_flag("--show-fps", flags.showFps, "Draw the frame rate in the top-left corner (as KvUtil.ShowFPS(true))");
  auto* script = run.add_option("--script", flags.script,
                                "A Lua file that plays the game once its scripts started (coroutine.yield(n) waits "
                                "n frames; Input.Inject*, Engine.Screenshot); the run ends when it returns")
                     ->check(CLI::ExistingFile);
  run.add_option("--script-arg", flags.scriptArgs, "A value for the --script file's ... (repeatable)")->needs(script);
  // Two plain flags rather than one with a negated name, whose help line reads "{false}".
  PlayOptions o;
  o.fixedStep = run.add_flag("--fixed-step", flags.fixedStep,
                             "Each frame advances game time by exactly 1/frame rate, not by the time since the "
                             "last frame, so frame N is the same moment on every run; frames stay paced to the "
                             "frame rate. The default with --script, --screenshot or --screenshot-every unless "
                             "--window");
  o.realStep = run.add_flag("--no-fixed-step", flags.realStep,
                            "Each frame advances game time by the time since the last frame, even with --script "
                            "or a --screenshot")
                   ->excludes(o.fixedStep);
  return o;
}

}  // namespace app
