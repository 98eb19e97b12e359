/*
 * Gives Lua scripts their hands and eyes on the running engine. Injection calls go into
 * engine::InputFeed, while the query calls read engine::Input and the engine's clock. Key names
 * pass through KeyNamed in both directions, so injecting and querying accept the same spellings.
 * BindExecInput builds its own Input table, whereas BindFrameClock extends a table the caller is
 * already binding.
 */
#include "app/exec_frames_bind.h"

#include <optional>
#include <stdexcept>

#include "app/screenshot_paths.h"
#include "engine/core/engine.h"
#include "engine/core/input_feed.h"
#include "engine/render/screen_capture.h"
#include "lua/binder.h"

namespace app {

namespace {

// Throws on an unknown name and lists the accepted ones in the message. Callers convert the name
// before they touch the feed, so a misspelt key injects nothing.
engine::KeyCode KeyNamed(const std::string& name) {
  engine::KeyCode k;
  if (!engine::KeyCodeNamed(name, k))
    throw std::invalid_argument("unknown key '" + name + "' (" + engine::KeyCodeNames() + ")");
  return k;
}

// Without an id the touch is pointer 0, so a began, moved and ended sequence that leaves it out
// stays one finger. A second finger held at the same time needs its own id.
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

}  // namespace

void BindFrameClock(lua::StaticClass& engineTable) {
  engineTable.StaticProperty<&FrameCount>("frameCount")
      .StaticProperty<&GameTime>("time")
      .StaticProperty<&UnscaledTime>("unscaledTime")
      .StaticProperty<&DeltaTime>("deltaTime");
}

void Screenshot(const std::string& path) {
  std::string error = ScreenshotPathProblem(path);
  // The path check comes first and short-circuits: a refused path never reaches the PNG writer.
  // Whichever step fails leaves its reason in `error` for the throw below.
  if (error.empty() && engine::SaveScreenPng(path, &error)) return;
  throw std::runtime_error("Engine.Screenshot(" + path + "): " + error);
}

void BindExecInput(lua::State& s) {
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

}  // namespace app
