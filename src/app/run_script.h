#pragma once
// `cove run --script FILE.lua`: a Lua file that plays the game the way a person would, in the
// game's own Lua host once the game's scripts have started (Game.OnInitOK ran). The file runs
// as a coroutine resumed once a frame (its `...` are the --script-arg values): `coroutine.yield(n)` waits n frames (1
// when n is left out). Besides the game's classes it has the Input table of `cove exec` (Input.InjectTouch*,
// InjectKeyDown/Up, InjectText, InjectWheel), Engine.Screenshot(path) and the frame's clock
// (Engine.frameCount, time, unscaledTime, deltaTime).
// When the file returns the run ends; an error in it ends the run too, with status 1 and the
// traceback (`cove run: the run script failed: ...`). A file that holds a frame (a loop that
// never yields) past the run's --seconds or --frames limit is stopped with a Lua error, as a
// stop request stops it.
#include <cstdint>
#include <string>
#include <vector>

#include "app/script_deadline.h"
#include "engine/core/component.h"

struct lua_State;

namespace app {

class RunScript : public engine::Component {
 public:
  COVE_TYPE_NAME(RunScript)

  // Binds what the file uses beyond the game's classes into every Lua state made from now on
  // (the game's host is made at start-up, after this is called).
  static void InstallBindings();
  // Why the file failed; empty when it did not (or has not yet).
  static const std::string& failure();

  std::string path;
  std::vector<std::string> args;
  // The run's limits (0: none), as given to the frame loop.
  int64_t frameLimit = 0;
  double secondsLimit = 0;

  void OnUpdate() override;
  void OnDestroy() override;

 private:
  bool Start();
  void Resume();
  void End(const std::string& error);
  // Arms the deadline for the resume about to run, when the run has a limit.
  void ArmDeadline();
  // The frames a yield asks for, or the reason it cannot be waited for.
  static std::string FramesToWait(lua_State* co, int results, int64_t& frames);

  int thread_ = -2;  // LUA_NOREF: the coroutine, referenced in the host's registry
  int64_t waitFrames_ = 0;
  ScriptDeadline deadline_;
  bool done_ = false;
  bool started_ = false;  // resumed once (with the arguments)
};

}  // namespace app
