#pragma once
// One run of the game on the desktop, as `cove run` and `cove dev` make it: the session, the
// game started on it, where its frames go, and the frames themselves until the game quits,
// a limit is reached or a stop is asked for.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/frame_output.h"
#include "shell/game.h"
#include "shell/session.h"

namespace shell {

struct RunOptions {
  SessionOptions session;
  // The game's start; its frame and seconds limits are the frame loop's too.
  StartOptions start;
  FrameOutputOptions output;
  // Each frame advances game time by exactly one frame's worth. Unset: so when the run is
  // recorded headless (a play script or pictures, no window).
  std::optional<bool> fixedStep;
};

struct RunResult {
  StartResult start;
  std::string missing;  // pictures asked for and not written (FrameOutput::Missing)
};

// Called once the game is started; what it returns lives until the frames end.
using WhileRunning = std::function<std::shared_ptr<void>(Game&)>;

// Throws std::runtime_error / std::invalid_argument with a message fit for the user when the
// run cannot begin (a wrong platform or log level, a screenshot folder that is not there, no
// display for the window).
RunResult Run(const RunOptions& options, const WhileRunning& whileRunning = {});

}  // namespace shell
