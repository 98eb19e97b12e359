/*
 * Gives Lua scripts their controls over input, screenshots, the frame clock and, for exec scripts,
 * frame stepping and process exit. The small functions adapt Lua arguments to engine calls,
 * filling in defaults and throwing on bad values. BindPlayControls registers the part both kinds
 * of script share, and BindExecControls builds on it.
 */
#include "shell/script_controls_bind.h"

#include "lua/compat.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "shell/screenshot_paths.h"
#include "engine/core/engine.h"
#include "engine/core/input_feed.h"
#include "engine/core/log.h"
#include "engine/render/screen_capture.h"
#include "lua/binder.h"

namespace shell {

namespace {

// Throws on an unknown name, listing the known ones, so a misspelt key stops KeyDown, KeyUp and
// GetKey instead of passing as a key that is not pressed.
engine::KeyCode KeyNamed(const std::string& name) {
  engine::KeyCode k;
  if (!engine::KeyCodeNamed(name, k))
    throw std::invalid_argument("unknown key '" + name + "' (" + engine::KeyCodeNames() + ")");
  return k;
}

// An id left out means pointer 0, so InjectTouchBegan(10, 20) becomes PointerDown(0, {10, 20}). A
// second finger needs its own id, repeated in its later calls.
void TouchBegan(float x, float y, std::optional<int> id) { engine::InputFeed::PointerDown(id.value_or(0), {x, y}); }
void TouchMoved(float x, float y, std::optional<int> id) { engine::InputFeed::PointerMove(id.value_or(0), {x, y}); }
void TouchEnded(float x, float y, std::optional<int> id) { engine::InputFeed::PointerUp(id.value_or(0), {x, y}); }
void TouchCancelled(float x, float y, std::optional<int> id) {
  engine::InputFeed::PointerCancel(id.value_or(0), {x, y});
}
void KeyDown(const std::string& name) { engine::InputFeed::Key(KeyNamed(name), true); }
void KeyUp(const std::string& name) { engine::InputFeed::Key(KeyNamed(name), false); }
void Text(const std::string& utf8) { engine::InputFeed::Text(utf8); }
void Wheel(float dx, float dy) { engine::InputFeed::Wheel({dx, dy}); }
bool GetKey(const std::string& name) { return engine::Input::GetKey(KeyNamed(name)); }
int TouchCount() { return engine::Input::touchCount(); }
std::string InputString() { return engine::Input::inputString(); }
int64_t FrameCount() { return engine::Engine::Get().time().frameCount; }
double GameTime() { return engine::Engine::Get().time().time; }
double UnscaledTime() { return engine::Engine::Get().time().unscaledTime; }
float DeltaTime() { return engine::Engine::Get().time().deltaTime; }

void Screenshot(const std::string& path) {
  // The path is checked before anything is written: a refused one never reaches SaveScreenPng.
  // Either failure leaves its reason in error for the exception.
  std::string error = ScreenshotPathProblem(path);
  if (error.empty() && engine::SaveScreenPng(path, &error)) return;
  throw std::runtime_error("Engine.Screenshot(" + path + "): " + error);
}

void Step(std::optional<int> frames, std::optional<float> dt) {
  // Step() asks for one frame of 1/60 s and Step(30) for thirty of them; zero is accepted.
  int n = frames.value_or(1);
  if (n < 0) throw std::invalid_argument("frames must not be negative");
  engine::Engine::Get().StepFrames(n, dt.value_or(1.0f / 60.0f));
}
void SendFocus(bool focus) { engine::Engine::Get().SendFocus(focus); }
void SendPause(bool pause) { engine::Engine::Get().SendPause(pause); }

// os.exit ends the process at once with the script's status; the engine log is closed
// first so nothing written is lost. (Stack objects are not unwound: the process ends.)
// os.exit(code, true) closes the Lua state first, as standard Lua does: the scripts'
// finalizers and to-be-closed variables run.
int Exit(lua_State* L) {
  // No status means success, true and false map to success and failure, and anything else must be
  // an integer, or luaL_checkinteger raises a Lua error before anything is closed.
  int code = EXIT_SUCCESS;
  if (lua_isboolean(L, 1))
    code = lua_toboolean(L, 1) ? EXIT_SUCCESS : EXIT_FAILURE;
  else if (!lua_isnoneornil(L, 1))
    code = static_cast<int>(luaL_checkinteger(L, 1));
  // Comes before the log is closed, so that what finalizers log can still reach the file. L must
  // not be used after this.
  if (lua_toboolean(L, 2)) lua_close(L);
  engine::Log::OpenFile("");
  // _Exit does not flush the C streams, so buffered output would be lost without this.
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace

// Bindings belong to one Lua state, so PlayScript::Start calls this again whenever its file starts
// over in a fresh one.
void BindPlayControls(lua::State& s) {
  lua::StaticClass(s, "Engine")
      .Static<&Screenshot>("Screenshot")
      .StaticProperty<&FrameCount>("frameCount")
      .StaticProperty<&GameTime>("time")
      .StaticProperty<&UnscaledTime>("unscaledTime")
      .StaticProperty<&DeltaTime>("deltaTime");
  lua::StaticClass(s, "Input")
      .Static<&TouchBegan>("InjectTouchBegan")
      .Static<&TouchMoved>("InjectTouchMoved")
      .Static<&TouchEnded>("InjectTouchEnded")
      .Static<&TouchCancelled>("InjectTouchCancelled")
      .Static<&KeyDown>("InjectKeyDown")
      .Static<&KeyUp>("InjectKeyUp")
      .Static<&Text>("InjectText")
      .Static<&Wheel>("InjectWheel")
      .Static<&GetKey>("GetKey")
      .StaticProperty<&TouchCount>("touchCount")
      .StaticProperty<&InputString>("inputString");
}

void BindExecControls(lua::State& s) {
  BindPlayControls(s);
  lua::StaticClass(s, "Engine").Static<&Step>("Step").Static<&SendFocus>("SendFocus").Static<&SendPause>("SendPause");
  lua_State* L = s.L();
  // The os library must already be loaded, since setting a field on nil raises an error. The
  // replacement affects this state only, and the final pop leaves the stack as it was.
  lua_getglobal(L, "os");
  lua_pushcfunction(L, Exit);
  lua_setfield(L, -2, "exit");
  lua_pop(L, 1);
}

}  // namespace shell
