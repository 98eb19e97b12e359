#pragma once
// What `cove exec` scripts get beyond the shell's bindings for looking at frames and
// driving input: Engine.Screenshot(path) writes the last finished frame as a PNG (below the
// current directory or a directory named on the command line), and the
// Input table injects touches, keys, text and the wheel through the same feed as a window.
//
//   Input.InjectTouchBegan(x, y [, id])   Input.InjectTouchMoved(x, y [, id])
//   Input.InjectTouchEnded(x, y [, id])   Input.InjectTouchCancelled(x, y [, id])
//   Input.InjectKeyDown(name)             Input.InjectKeyUp(name)
//   Input.InjectText(utf8)                Input.InjectWheel(dx, dy)
//
// Points are screen pixels from the lower-left corner; key names are "Escape", "Return",
// "Space" and "Backspace". Each is seen by the next Engine.Step, where Input.GetKey(name),
// Input.touchCount and Input.inputString tell what the frame saw.
//
// The frame's clock, read-only: Engine.frameCount, Engine.time (game time), Engine.unscaledTime
// and Engine.deltaTime (the frame's game-time step).
#include <string>

namespace lua {
class State;
class StaticClass;
}  // namespace lua

namespace app {

// Throws std::runtime_error with the reason when the PNG cannot be written, or may not be
// written there (see screenshot_paths.h).
void Screenshot(const std::string& path);
void BindExecInput(lua::State& s);
// Adds the frame's clock to the Engine table being bound.
void BindFrameClock(lua::StaticClass& engineTable);

}  // namespace app
