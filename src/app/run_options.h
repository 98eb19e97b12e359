#pragma once
// What `cove run` and `cove dev` share: the options of a run beyond where its content comes
// from, and the run itself (session, game, frame outputs, the frames, the status).
#include <cstdint>
#include <string>
#include <vector>

#include "shell/run.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace app {

// Where the frames go besides the frame buffer, as the command line gives it: a window
// (--window), PNG files of chosen frames (--screenshot FILE --at-frame N, repeatable) and of
// every K-th frame (--screenshot-every K DIR).
struct FrameOutputFlags {
  bool window = false;
  std::vector<std::string> screenshots;
  std::vector<int64_t> atFrames;
  std::vector<std::string> every;  // K and DIR
};

struct RunFlags {
  shell::SessionOptions session;  // the platform; its sound device: set from --null-audio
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

// Adds the options every run takes (frames, outputs, logs, sound, the SDK, the screen, the
// play script, the time step...) to `cmd`; `Finish` runs in its callback before the run.
struct PlayOptions {
  CLI::Option* fixedStep = nullptr;
  CLI::Option* realStep = nullptr;
  void Finish(RunFlags& flags) const;
};
PlayOptions AddPlayOptions(CLI::App& cmd, RunFlags& flags);

shell::StartOptions StartOptionsOf(const RunFlags& flags);

// Runs the game started with `start` (shell::Run); `whileRunning`, when given, is called once
// the game is started and what it returns lives until the frames end. The status of `cove
// run`: 0 once the game's scripts started (and the play script and pictures are fine), else
// 1 with the cause as the last line, which `command` ("cove run") begins.
int RunGame(const RunFlags& flags, const shell::StartOptions& start, const std::string& command,
            const shell::WhileRunning& whileRunning = {});

}  // namespace app
