#pragma once
// One run of the shell: settings, platform, engine and the start scene, torn down in the
// right order (quit hooks, scene, facade). Shared by `cove run` and `cove exec`.
#include <memory>
#include <string>

#include "app/desktop_platform.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"

namespace app {

struct SessionOptions {
  PlatformFlags platform;
  std::string logLevel = "info";
  std::string logFile;       // also write the engine log here
  bool startScene = true;    // build the start scene (Main starts the facade on frame 1)
  std::string prefsPath;     // empty: <persistent>/prefs.sqlite
  bool soundDevice = false;  // try the sound card (else the null device, on the engine clock)
  std::string audioOut;      // record the mixed sound to this WAV file
};

// How a run went as far as the game is concerned: whether its scripts started and, when
// they did not, the cause in one line (what `cove run` ends with).
struct StartOutcome {
  bool started = false;
  std::string cause;
};

class ShellSession {
 public:
  // Throws std::runtime_error / std::invalid_argument with a message fit for the user.
  explicit ShellSession(const SessionOptions& options);
  ~ShellSession();
  ShellSession(const ShellSession&) = delete;
  ShellSession& operator=(const ShellSession&) = delete;

  engine::Engine& engine() { return *engine_; }
  // Closes the recording (when one was asked for) and logs its length and peak level.
  void FinishAudio();

  // Asked once the frames have ended.
  StartOutcome Outcome() const;

  // SIGINT / SIGTERM stop the running script with a Lua error and ask the engine to quit
  // at the next frame; a second one ends the process at once.
  static void InstallSignalHandlers();
  // The signal that asked the run to stop, 0 when none did.
  static int StopSignal();

 private:
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::AudioSystem> audio_;
  int signalHook_ = 0;
  bool stopping_ = false;
};

}  // namespace app
