#pragma once
// Runs the current engine's tweens once a frame, right after the components' updates: each
// on game time or on unscaled time as it was set. Main thread only.
//
// Tweens added during a frame's run (from a callback) start stepping on the next frame.
// Killing never completes: the completion hook does not run. A killed or completed tween's
// handle tests false at once; its memory goes after the frame's run.
#include <cstddef>

#include "engine/tween/tween.h"

namespace engine {

class TweenRunner {
 public:
  // A new tween on the current engine (throws when there is none).
  static Tween& Add();
  // Stops `tween` if it is still running; false when it was not.
  static bool Kill(Tween* tween);
  // Stops every running tween; returns how many.
  static size_t KillAll();
  // Tweens still running on the current engine.
  static size_t ActiveCount();
  // Steps every tween by the frame's times (the engine calls this; tests and benchmarks may).
  static void RunFrame();
};

}  // namespace engine
