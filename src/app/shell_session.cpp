/*
 * Builds one run of the shell in a fixed order and takes it down again. Settings are loaded before
 * the engine's options read them; the signal hook and the start scene need the finished engine. A
 * signal only sets a shared flag, which the hook polls in the engine's input stage to request the
 * quit.
 */
#include "app/shell_session.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/io/archive.h"
#include "framework/app_const.h"
#include "framework/app_facade.h"
#include "shell/shell.h"
#include "update/data_directory.h"

namespace app {

namespace {
// Atomic because the handler may interrupt any code; a handler may do little more than store a
// flag, so RequestQuit is left to the hook.
std::atomic<bool> g_stop{false};
extern "C" void OnSignal(int) { g_stop.store(true); }
}  // namespace

void ShellSession::InstallSignalHandlers() {
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
}

ShellSession::ShellSession(const SessionOptions& o) {
  engine::SetTimeZoneForArchives();
  engine::LogLevel level;
  if (!engine::Log::ParseLevel(o.logLevel, level))
    throw std::invalid_argument("unknown log level '" + o.logLevel + "' (info, warning, error, off)");
  engine::Log::SetConsoleLevel(level);
  if (!o.logFile.empty()) engine::Log::OpenFile(o.logFile);
  Tessel::AppConst::LoadSettings();
  shell::Install();

  engine::EngineOptions eo;
  eo.platform = MakePlatform(o.platform);
  eo.targetFrameRate = Tessel::AppConst::GameFrameRate;
  eo.prefsPath = o.prefsPath.empty() ? eo.platform.persistentDataPath + "/prefs.sqlite" : o.prefsPath;
  engine_ = std::make_unique<engine::Engine>(std::move(eo));
  // eo has been moved from, so the platform is read back through the engine.
  if (!engine_->platform().dataDirectory.empty())
    Tessel::DataDirectory::CreateMarked(engine_->platform().dataDirectory);
  signalHook_ = engine_->AddStageHook(engine::Stage::Input, [this] {
    if (g_stop.load()) engine_->RequestQuit();
  });
  if (o.startScene) shell::BuildStartScene(*engine_);
}

ShellSession::~ShellSession() {
  // Needs the live engine: after reset() the pointer is null.
  engine_->SendQuit();
  engine_.reset();
  Tessel::AppFacade::Shutdown();
  engine::Log::OpenFile("");
}

}  // namespace app
