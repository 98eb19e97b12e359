#include "shell/run.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace shell {

namespace {

// A recording (a play script, pictures) must show the same moment at the same frame on every
// run, so headless it steps game time by exactly one frame's worth unless told otherwise. A
// window stays on the wall clock: someone watching it expects the game to keep up with their
// own time. Either way the frames stay paced to the frame rate (see engine::Engine::Run), so
// the update's downloads, timeouts and watchdog, which run before the scripts start and
// measure real time, behave as in any other run.
bool UseFixedStep(const RunOptions& o) {
  if (o.fixedStep) return *o.fixedStep;
  const FrameOutputOptions& out = o.output;
  return !out.window && (!o.start.playScript.empty() || !out.screenshots.empty() || out.every > 0);
}

}  // namespace

RunResult Run(const RunOptions& o, const WhileRunning& whileRunning) {
  Session::InstallSignalHandlers();
  Session s(o.session);
  engine::Engine& e = s.engine();
  std::unique_ptr<Game> game = Start(e, o.start);
  FrameOutput output(e, o.output);
  if (UseFixedStep(o)) {
    e.SetFixedStep(true);
    engine::Log::Infof("cove: a fixed time step: each frame advances game time by 1/{} s", e.targetFrameRate());
  }
  std::shared_ptr<void> running = whileRunning ? whileRunning(*game) : nullptr;
  const int64_t frames = e.Run(o.start.frameLimit, o.start.secondsLimit);
  running.reset();
  engine::Log::Infof("cove: stopped after {} frames ({:.2f} s)", frames, e.time().realtimeSinceStartup);
  s.FinishAudio();
  return {game->Result(), output.Missing(frames)};
}

}  // namespace shell
