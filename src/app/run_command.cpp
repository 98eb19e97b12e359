#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

#include "app/commands.h"
#include "app/frame_output.h"
#include "app/progress_line.h"
#include "app/shell_session.h"
#include "engine/core/log.h"
#include "framework/kv_util_channel.h"
#include "sdk/sdk_simulator.h"

namespace app {

namespace {

struct RunFlags {
  SessionOptions session;
  int64_t frames = 0;
  double seconds = 0;
  bool headless = false;
  std::string sdkFile;  // desktop SDK simulator configuration
  std::string server;   // content server on desktop
  FrameOutputFlags output;
};

void Run(const RunFlags& f) {
  ShellSession::InstallSignalHandlers();
  if (!f.sdkFile.empty()) qelsdk::DesktopSdkSimulator::InstallFromFile(f.sdkFile);
  if (!f.server.empty()) KvUtil::desktopUpdateUrl = f.server;
  ShellSession s(f.session);
  engine::Engine& e = s.engine();
  e.scene().Create("ProgressLine")->AddComponent<ProgressLine>();
  FrameOutput output(e, f.output);
  int64_t frames = e.Run(f.frames, f.seconds);
  engine::Log::Infof("cove: stopped after {} frames ({:.2f} s)", frames, e.time().realtimeSinceStartup);
}

}  // namespace

void AddRunCommand(CLI::App& cli) {
  auto flags = std::make_shared<RunFlags>();
  CLI::App* run = cli.add_subcommand("run", "Run the shell: start-up, content update, then the game's scripts");
  run->add_option("--package", flags->session.platform.package,
                  "Package content: a folder, or the package zip with --platform android");
  run->add_option("--data", flags->session.platform.data,
                  "Writable data directory (default: $XDG_DATA_HOME/cove_game/)");
  run->add_option("--persistent", flags->session.platform.persistent,
                  "Engine storage for preferences and logs (default: $XDG_DATA_HOME/cove)");
  run->add_option("--platform", flags->session.platform.platform, "windows (desktop), android, ios or webgl")
      ->capture_default_str();
  auto* frames = run->add_option("--frames", flags->frames, "Stop after N frames")->check(CLI::PositiveNumber);
  auto* seconds = run->add_option("--seconds", flags->seconds, "Stop after S seconds")->check(CLI::PositiveNumber);
  frames->excludes(seconds);
  run->add_option("--server", flags->server,
                  "Content server base URL on desktop (default: the build setting COVE_TEST_SERVER)");
  auto* headless =
      run->add_flag("--headless", flags->headless, "No window (the default; frames still go to the screen buffer)");
  AddFrameOutputOptions(*run, flags->output, headless);
  run->add_option("--log-level", flags->session.logLevel, "info, warning, error or off")->capture_default_str();
  run->add_option("--log-file", flags->session.logFile, "Also append the engine log to this file");
  run->add_option("--sdk", flags->sdkFile, "JSON file configuring the desktop SDK simulator")
      ->check(CLI::ExistingFile);
  run->callback([flags] {
    Run(*flags);
    ExitCode() = 0;
  });
}

}  // namespace app
