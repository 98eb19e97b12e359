#pragma once
// `cove run --script FILE.lua`: a Lua file that plays the game the way a person would, in the
// game's own Lua host once the game's scripts have started (Game.OnInitOK ran). The file runs
// as a coroutine resumed once a frame (its `...` are the --script-arg values): `coroutine.yield(n)`
// waits n frames (1 when n is left out). Besides the game's classes it has the script controls
// (shell/script_controls_bind.h): the Input injections, Engine.Screenshot(path) and the frame's
// clock, bound into the host when the file starts.
// When the file returns the run ends; an error in it ends the run too, and the failure is kept
// for whoever started the game (`cove run: the run script failed: ...`).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "update/start_report.h"

namespace shell {

class PlayScript : public engine::Component {
 public:
  COVE_TYPE_NAME(PlayScript)

  std::string path;
  std::vector<std::string> args;
  // The start it waits for, and where it leaves why it failed (empty: it did not).
  std::shared_ptr<const Tessel::StartReport> start;
  std::shared_ptr<std::string> failure;

  void OnUpdate() override;
  void OnDestroy() override;

 private:
  bool Start();
  void Resume();
  void End(const std::string& error);

  int thread_ = -2;  // LUA_NOREF: the coroutine, referenced in the host's registry
  int waitFrames_ = 0;
  bool done_ = false;
  bool started_ = false;  // resumed once (with the arguments)
};

}  // namespace shell
