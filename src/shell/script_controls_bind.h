#pragma once
// What scripts that drive the shell from outside get beyond the game's bindings: the play
// file of `cove run --script` and the scripts of `cove exec`. Not part of the game's own
// bindings (a game has no business injecting its own input).
//
// Looking at frames and driving input (both): Engine.Screenshot(path) writes the last
// finished frame as a PNG (below the current directory or a directory named on the command
// line, shell/screenshot_paths.h), and the Input table injects touches, keys, text and the
// wheel through the same feed as a window:
//
//   Input.InjectTouchBegan(x, y [, id])   Input.InjectTouchMoved(x, y [, id])
//   Input.InjectTouchEnded(x, y [, id])   Input.InjectTouchCancelled(x, y [, id])
//   Input.InjectKeyDown(name)             Input.InjectKeyUp(name)
//   Input.InjectText(utf8)                Input.InjectWheel(dx, dy)
//
// Points are screen pixels from the lower-left corner; key names are "Escape", "Return",
// "Space" and "Backspace". Each is seen by the next frame, where Input.GetKey(name),
// Input.touchCount and Input.inputString tell what the frame saw.
//
// The frame's clock, read-only: Engine.frameCount, Engine.time (game time), Engine.unscaledTime
// and Engine.deltaTime (the frame's game-time step).
//
// Running frames (`cove exec` only, where the script drives the engine): Engine.Step(frames,
// dt), Engine.SendFocus(bool), Engine.SendPause(bool), and os.exit(status [, close]) ending
// the process with the script's status.
namespace lua {
class State;
}

namespace shell {

void BindPlayControls(lua::State& s);
// BindPlayControls and the frame-running part.
void BindExecControls(lua::State& s);

}  // namespace shell
