#pragma once
// One run of the shell: settings, engine on the given platform and the sound, torn down in
// the right order (quit hooks, scene, facade), and the stop requests (Ctrl-C, SIGTERM).
// Shared by `cove run` and `cove exec`; what runs on the engine is started by shell::Start
// or shell::StartOffline (shell/game.h).
#include <memory>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "shell/desktop_platform.h"

namespace shell {

struct SessionOptions {
  PlatformOptions platform;
  std::string logLevel = "info";
  std::string logFile;       // also write the engine log here
  std::string prefsPath;     // empty: <persistent>/prefs.sqlite
  bool soundDevice = false;  // try the sound card (else the null device, on the engine clock)
  std::string audioOut;      // record the mixed sound to this WAV file
};

class Session {
 public:
  // Throws std::runtime_error / std::invalid_argument with a message fit for the user.
  explicit Session(const SessionOptions& options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  engine::Engine& engine() { return *engine_; }
  // Closes the recording (when one was asked for) and logs its length and peak level.
  void FinishAudio();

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

}  // namespace shell
