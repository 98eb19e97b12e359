#include "shell/session.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <pthread.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/io/archive.h"
#include "framework/app_const.h"
#include "framework/app_facade.h"
#include "lua/state.h"
#include "shell/shell.h"
#include "update/data_directory.h"

namespace shell {

namespace {
std::atomic<int> g_stopSignal{0};

// The first request stops the running script (an endless loop included) and lets the frame
// loop quit cleanly; a second one, when that did not happen soon enough, ends the process.
// Runs on the signal thread.
void OnStopRequest(int sig) {
  if (g_stopSignal.exchange(sig) != 0) {
    static const char msg[] = "\ncove: second stop request, quitting at once\n";
    ssize_t ignored = write(STDERR_FILENO, msg, sizeof msg - 1);
    (void)ignored;
    _exit(128 + sig);
  }
  lua::State::RequestInterrupt();
}

pthread_t g_signalThread;
std::atomic<bool> g_signalThreadUp{false};

// A thread started before the signals were blocked may still be handed one by the kernel:
// it passes it on to the signal thread (pthread_kill is async-signal-safe).
extern "C" void ForwardToSignalThread(int sig) {
  if (g_signalThreadUp.load()) pthread_kill(g_signalThread, sig);
}
}  // namespace

// The stop requests are taken by a thread of their own that waits for them with sigwait,
// not by a handler that interrupts whichever thread the kernel picked: a handler may only
// make async-signal-safe calls and would set the Lua hook from any thread, and under the
// thread sanitizer a handler is held back until the interrupted thread calls into the C
// library, which a script stuck in a loop never does.
void Session::InstallSignalHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    // Blocked here, so in every thread started from now on (they inherit the mask).
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::thread waiter([stops] {
      for (;;) {
        int sig = 0;
        if (sigwait(&stops, &sig) == 0) OnStopRequest(sig);
      }
    });
    g_signalThread = waiter.native_handle();
    g_signalThreadUp.store(true);
    waiter.detach();
    struct sigaction sa {};
    sa.sa_handler = ForwardToSignalThread;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
  });
}

int Session::StopSignal() { return g_stopSignal.load(); }

Session::Session(const SessionOptions& o) {
  engine::EngineOptions eo;
  eo.platform = DesktopPlatform(o.platform);
  engine::SetTimeZoneForArchives();
  engine::LogLevel level;
  if (!engine::Log::ParseLevel(o.logLevel, level))
    throw std::invalid_argument("unknown log level '" + o.logLevel + "' (info, warning, error, off)");
  engine::Log::SetConsoleLevel(level);
  if (!o.logFile.empty()) engine::Log::OpenFile(o.logFile);
  Tessel::AppConst::LoadSettings();
  Install();

  eo.targetFrameRate = Tessel::AppConst::GameFrameRate;
  eo.prefsPath = o.prefsPath.empty() ? eo.platform.persistentDataPath + "/prefs.sqlite" : o.prefsPath;
  engine_ = std::make_unique<engine::Engine>(std::move(eo));
  if (!engine_->platform().dataDirectory.empty())
    Tessel::DataDirectory::CreateMarked(engine_->platform().dataDirectory);
  signalHook_ = engine_->AddStageHook(engine::Stage::Input, [this] {
    if (g_stopSignal.load() == 0 || stopping_) return;
    stopping_ = true;
    engine::Log::Warningf("cove: stopping ({})", g_stopSignal.load() == SIGINT ? "interrupt" : "termination request");
    lua::State::CancelInterrupt();  // nothing runs between frames: the quit hooks may call scripts
    engine_->RequestQuit();
  });
  engine::AudioOptions ao;
  ao.device = o.soundDevice ? engine::AudioOptions::Device::Auto : engine::AudioOptions::Device::Null;
  ao.recordPath = o.audioOut;
  audio_ = std::make_unique<engine::AudioSystem>(ao);
  if (!o.audioOut.empty() && !audio_->recording())
    throw std::runtime_error("cannot record the sound to " + o.audioOut + " (see the log line above)");
}

void Session::FinishAudio() {
  if (audio_) audio_->FinishRecording();
}

Session::~Session() {
  engine_->SendQuit();
  FinishAudio();
  audio_.reset();  // before the engine: its clock hook lives there
  engine_.reset();
  Tessel::AppFacade::Shutdown();
  engine::Log::OpenFile("");
}

}  // namespace shell
