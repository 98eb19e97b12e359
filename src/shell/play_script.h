#pragma once
// `cove run --script FILE.lua`: a Lua file that plays the game the way a person would, in the
// game's own Lua host once the game's scripts have started (Game.OnInitOK ran). The file runs
// as a coroutine resumed once a frame (its `...` are the --script-arg values): `coroutine.yield(n)`
// waits n frames (1 when n is left out). Besides the game's classes it has the script controls
// (shell/script_controls_bind.h): the Input injections, Engine.Screenshot(path) and the frame's
// clock, bound into the host when the file starts.
// When the file returns the run ends; an error in it ends the run too, and the failure is kept
// for whoever started the game (`cove run: the run script failed: ...`). A file that holds a
// frame (a loop that never yields) past the run's --seconds or --frames limit is stopped with
// a Lua error, as a stop request stops it. When the game's scripts start again in a fresh
// Lua state (`cove dev`), the file starts over in it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "shell/script_deadline.h"
#include "update/start_report.h"

struct lua_State;

namespace shell {

class PlayScript : public engine::Component {
 public:
  COVE_TYPE_NAME(PlayScript)

  std::string path;
  std::vector<std::string> args;
  // The start it waits for, and where it leaves why it failed (empty: it did not).
  std::shared_ptr<const Tessel::StartReport> start;
  std::shared_ptr<std::string> failure;
  // The run's limits (0: none), as given to the frame loop.
  int64_t frameLimit = 0;
  double secondsLimit = 0;

  void OnUpdate() override;
  void OnDestroy() override;

 private:
  bool Start();
  void Resume();
  void End(const std::string& error);
  // The host's state when it is the one the coroutine lives in, else null.
  lua_State* HostState() const;
  // Arms the deadline for the resume about to run, when the run has a limit.
  void ArmDeadline();
  // The frames a yield asks for, or the reason it cannot be waited for.
  static std::string FramesToWait(lua_State* co, int results, int64_t& frames);

  int thread_ = -2;  // LUA_NOREF: the coroutine, referenced in the host's registry
  int64_t waitFrames_ = 0;
  ScriptDeadline deadline_;
  bool done_ = false;
  bool started_ = false;  // resumed once (with the arguments)
  uint64_t state_ = 0;    // the serial of the Lua state the coroutine lives in
};

}  // namespace shell
