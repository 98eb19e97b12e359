/*
 * Carries a run from command-line words to an exit status. AddPlayOptions registers the options
 * against a RunFlags, PlayOptions::Finish fills in what is only known after parsing, and
 * StartOptionsOf and FrameOutputOf translate the flags into the shell's own structures. RunGame
 * puts these together, calls shell::Run and turns its result into 0 or 1 with a cause on stderr.
 */
#include "app/run_options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "app/cli_checks.h"
#include "shell/dialog_prompt.h"

namespace app {

namespace {

// Either source can switch it on, and neither can switch off the other. Only the exact value "1"
// counts in the environment; "true" or "yes" leaves it off.
bool FastUpdateSetting(bool flag) {
  const char* env = std::getenv("COVE_FAST_UPDATE");
  return flag || (env && std::string_view(env) == "1");
}

// The pictures asked for, checked as far as the words go (the folders are the shell's to check).
shell::FrameOutputOptions FrameOutputOf(const FrameOutputFlags& f) {
  // One --at-frame with two --screenshot options satisfies the parser's needs(), so the count is
  // checked here, before the loop below indexes both lists together.
  if (f.screenshots.size() != f.atFrames.size()) throw std::runtime_error("give one --at-frame for each --screenshot");
  shell::FrameOutputOptions o;
  o.window = f.window;
  // Pairs by position: a.png, b.png with frames 5, 9 gives {a.png, 5} and {b.png, 9}.
  for (size_t i = 0; i < f.screenshots.size(); ++i) o.screenshots.push_back({f.screenshots[i], f.atFrames[i]});
  if (f.every.size() == 2) {
    const std::string& k = f.every[0];
    auto [end, err] = std::from_chars(k.data(), k.data() + k.size(), o.every);
    // from_chars stops at the first character that does not fit, so comparing `end` with the end
    // of the word rejects "10x". Overflow comes back in `err`, and zero or a negative K fails the
    // last test.
    if (err != std::errc() || end != k.data() + k.size() || o.every <= 0)
      throw std::runtime_error("--screenshot-every " + k + ": K must be a whole number above 0");
    o.everyDir = f.every[1];
  }
  return o;
}

void AddFrameOutputOptions(CLI::App& run, FrameOutputFlags& f, CLI::Option* headless) {
  auto* window = run.add_flag("--window", f.window, "Show the frames in a window (needs a display) and take its input");
  window->excludes(headless);
  auto* shot =
      run.add_option("--screenshot", f.screenshots, "Write the frame given by --at-frame as a PNG (repeatable)");
  auto* at = run.add_option("--at-frame", f.atFrames, "The frame (from 1) of the --screenshot before it (repeatable)")
                 ->check(AboveZero());
  shot->needs(at);
  at->needs(shot);
  run.add_option("--screenshot-every", f.every, "K DIR: write every K-th frame as DIR/frame_NNNNNN.png")->expected(2);
}

}  // namespace

// Covers only what the start of the game needs. The session, the pictures and the time step are
// taken from the same flags by RunGame, so a caller can adjust the returned options before passing
// them on.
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
            const shell::WhileRunning& whileRunning) {
  shell::RunOptions o;
  o.session = f.session;
  o.start = start;
  // Throws on a bad picture option, before shell::Run has started anything.
  o.output = FrameOutputOf(f.output);
  // Left unset unless one of the two step flags was given, so that shell::Run's default applies.
  // With --no-fixed-step this assigns false, which is a choice and not the same as leaving it
  // alone.
  if (f.fixedStepGiven) o.fixedStep = f.fixedStep;
  const shell::RunResult r = shell::Run(o, whileRunning);
  // Success takes all three: the scripts started, the play script did not fail, and no picture is
  // missing.
  if (r.start.started && r.start.playFailure.empty() && r.missing.empty()) return 0;
  // Empties buffered output first, so that the cause on stderr stays the last line when both
  // streams go to one place.
  std::fflush(stdout);
  // A failed play script is reported ahead of missing pictures, as its failure may be why the run
  // ended before their frames.
  if (r.start.started && !r.start.playFailure.empty()) {
    std::fprintf(stderr, "%s: the run script failed: %s\n", command.c_str(), r.start.playFailure.c_str());
    return 1;
  }
  if (r.start.started) {
    std::fprintf(stderr, "%s: %s\n", command.c_str(), r.missing.c_str());
    return 1;
  }
  std::fprintf(stderr, "%s: the game's scripts did not start: %s\n", command.c_str(), r.start.cause.c_str());
  return 1;
}

// Call after parsing, since count() is zero until then. It asks whether either flag was present,
// because the plain bools cannot tell "not given" from a deliberate choice.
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
  // At most one limit can be given; the other stays 0, meaning none.
  frames->excludes(seconds);
  run.add_option("--game-server", flags.gameServer,
                 "HOST:PORT of the game server (AppConst.SocketAddress and SocketPort for the scripts)")
      ->check(HostPort());
  run.add_option("--ca-file", flags.caFile,
                 "PEM file of the certificate authorities an https content server must be signed by (a private "
                 "CA), instead of the system's store")
      ->check(CLI::ExistingFile);
  // Kept in a variable because --window has to name it as the option it excludes.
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
  AddScreenOptions(run, flags.session.platform);
  run.add_flag("--yes", flags.yes,
               "Answer the loading screen's dialogs: confirm a large download, retry a failed update (3 times)");
  run.add_flag("--fast-update", flags.fastUpdate,
               "Fetch the update's files up to 8 at a time (same notices and order; also COVE_FAST_UPDATE=1)");
  run.add_flag("--show-fps", flags.showFps, "Draw the frame rate in the top-left corner (as KvUtil.ShowFPS(true))");
  auto* script = run.add_option("--script", flags.script,
                                "A Lua file that plays the game once its scripts started (coroutine.yield(n) waits "
                                "n frames; Input.Inject*, Engine.Screenshot); the run ends when it returns")
                     ->check(CLI::ExistingFile);
  // needs() makes arguments without a --script a parse error instead of silently dropping them.
  run.add_option("--script-arg", flags.scriptArgs, "A value for the --script file's ... (repeatable)")->needs(script);
  // Two plain flags rather than one with a negated name, whose help line reads "{false}".
  PlayOptions o;
  o.fixedStep = run.add_flag("--fixed-step", flags.fixedStep,
                             "Each frame advances game time by exactly 1/frame rate, not by the time since the "
                             "last frame, so frame N is the same moment on every run; frames stay paced to the "
                             "frame rate. The default with --script, --screenshot or --screenshot-every unless "
                             "--window");
  // Excluding the other flag means at most one of them is set, so RunGame can read fixedStep alone
  // for the answer.
  o.realStep = run.add_flag("--no-fixed-step", flags.realStep,
                            "Each frame advances game time by the time since the last frame, even with --script "
                            "or a --screenshot")
                   ->excludes(o.fixedStep);
  // The option pointers belong to `run`, so the result may be copied into a callback but must not
  // outlive that command.
  return o;
}

}  // namespace app
