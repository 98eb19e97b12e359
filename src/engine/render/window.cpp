/*
 * Opens an SDL window, draws the engine's output into it and feeds its events to the engine.
 * Opening starts SDL video, creates the window and then its render device, and hooks the event
 * pump into the engine's Input stage. The platform's screen size follows the window's size in
 * pixels, and pointer positions are scaled to that same size. Closing undoes these steps, with the
 * device released before the window it draws to.
 */
#include "engine/render/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/input_feed.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"

namespace engine {

namespace {

// The keys the input layer knows; letters and digits come as SDL_TEXTINPUT instead.
bool MapKey(SDL_Keycode k, KeyCode& out) {
  // `out` is written only when the result is true, so callers must test the result before reading
  // it.
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      out = KeyCode::Escape;
      return true;
    case SDLK_RETURN:
    case SDLK_RETURN2:
      out = KeyCode::Return;
      return true;
    case SDLK_KP_ENTER:
      out = KeyCode::KeypadEnter;
      return true;
    case SDLK_SPACE:
      out = KeyCode::Space;
      return true;
    case SDLK_BACKSPACE:
      out = KeyCode::Backspace;
      return true;
    case SDLK_DELETE:
      out = KeyCode::Delete;
      return true;
    case SDLK_TAB:
      out = KeyCode::Tab;
      return true;
    case SDLK_LEFT:
      out = KeyCode::LeftArrow;
      return true;
    case SDLK_RIGHT:
      out = KeyCode::RightArrow;
      return true;
    case SDLK_UP:
      out = KeyCode::UpArrow;
      return true;
    case SDLK_DOWN:
      out = KeyCode::DownArrow;
      return true;
    case SDLK_HOME:
      out = KeyCode::Home;
      return true;
    case SDLK_END:
      out = KeyCode::End;
      return true;
    case SDLK_PAGEUP:
      out = KeyCode::PageUp;
      return true;
    case SDLK_PAGEDOWN:
      out = KeyCode::PageDown;
      return true;
    case SDLK_INSERT:
      out = KeyCode::Insert;
      return true;
    case SDLK_LSHIFT:
      out = KeyCode::LeftShift;
      return true;
    case SDLK_RSHIFT:
      out = KeyCode::RightShift;
      return true;
    case SDLK_LCTRL:
      out = KeyCode::LeftControl;
      return true;
    case SDLK_RCTRL:
      out = KeyCode::RightControl;
      return true;
    case SDLK_LALT:
      out = KeyCode::LeftAlt;
      return true;
    case SDLK_RALT:
      out = KeyCode::RightAlt;
      return true;
    default:
      return false;
  }
}

// A phone's screen (2160 pixels tall by default) is taller than most desktops, and a window
// larger than the display opens with its middle shown only: it opens scaled down to the
// display's usable area instead, in the screen's proportions (the screen then follows the
// window, as it does on a resize). Some room is left for the window's frame.
void FitToDisplay(int& w, int& h) {
  SDL_Rect usable{};
  // When SDL cannot tell the usable area, the requested size stands.
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
  constexpr double kRoom = 0.9;
  // The smallest ratio wins, so both sides fit, and the 1.0 keeps a small screen from being
  // enlarged. A 1000x2000 screen on a 1920x1000 area gives min(1, 1.728, 0.45) = 0.45, so the
  // window opens at 450x900. Both sizes must be above zero on entry, as they are divisors here.
  const double scale = std::min({1.0, kRoom * usable.w / w, kRoom * usable.h / h});
  if (scale >= 1.0) return;
  w = std::max(1, static_cast<int>(w * scale));
  h = std::max(1, static_cast<int>(h * scale));
}

}  // namespace

Window::Window(Engine& engine) : engine_(engine) {}

std::unique_ptr<Window> Window::Open(Engine& engine, const std::string& title) {
  // Owned from the start, so a throw further down runs the destructor on whatever has been set up
  // by then.
  std::unique_ptr<Window> w(new Window(engine));
#ifdef __linux__
  // Without these SDL may still find a display of its own choosing (a local X server at
  // :0, the console); a run asked for a window where the user has none is refused instead.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
    throw std::runtime_error(
        "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
        "run with --headless instead");
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(std::string("no display to open a window on (") + SDL_GetError() +
                             "); run with --headless instead");
  // Set only once SDL video has started, so the destructor's quit is paired with a successful
  // init.
  w->videoStarted_ = true;
  const Platform& p = engine.platform();
  // At least 1 each, because FitToDisplay divides by them.
  const int screenW = std::max(p.screenWidth, 1), screenH = std::max(p.screenHeight, 1);
  int width = screenW, height = screenH;
  FitToDisplay(width, height);
  w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w->window_) throw std::runtime_error(std::string("SDL could not open a window: ") + SDL_GetError());
  std::string error;
  w->device_ = RenderDevice::CreateForWindow(w->window_, &error);
  if (!w->device_) throw std::runtime_error(error);
  // The screen takes the size the window really got, which differs from the configured one when it
  // was scaled down or the display is high-density.
  w->FollowSize();
  RenderSystem::Install();
  RenderSystem::SetOutput(w->device_.get());
  // SDL sends SDL_TEXTINPUT only while text input is on, and letters and digits arrive no other
  // way.
  SDL_StartTextInput();
  // The hook keeps a bare pointer: handing the unique_ptr to the caller does not move the Window
  // itself, and the destructor removes the hook while this engine is current.
  Window* self = w.get();
  w->hook_ = engine.AddStageHook(Stage::Input, [self] { self->Pump(); });
  if (width != screenW || height != screenH)
    Log::Infof("window: {}x{} pixels (the {}x{} screen scaled down to fit the display)", w->width(), w->height(),
               screenW, screenH);
  else
    Log::Infof("window: {}x{} pixels", w->width(), w->height());
  return w;
}

Window::~Window() {
  // The engine is touched only if it is still the current one; the comparison uses just its
  // address.
  if (Engine::Current() == &engine_) {
    engine_.RemoveStageHook(hook_);
    RenderSystem::SetOutput(nullptr);
  }
  // Reset by hand, since members are destroyed after this body, when the window would already be
  // gone.
  device_.reset();
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::width() const {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  return h;
}

void Window::FollowSize() {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  // An empty drawable keeps the last good screen size, so the platform never gets a zero from
  // here.
  if (w <= 0 || h <= 0) return;
  engine_.platform().screenWidth = w;
  engine_.platform().screenHeight = h;
}

void Window::Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
}

void Window::Handle(const SDL_Event& e) {
  // Window coordinates to screen pixels: the drawable may be denser than the window, and
  // the screen's origin is its lower-left corner.
  int ww = 1, wh = 1;
  // Read again for each event, so one that follows a resize in the same queue is mapped with the
  // new size.
  SDL_GetWindowSize(window_, &ww, &wh);
  const float sx = static_cast<float>(engine_.platform().screenWidth) / static_cast<float>(std::max(ww, 1));
  const float sy = static_cast<float>(engine_.platform().screenHeight) / static_cast<float>(std::max(wh, 1));
  // A 400x800 window with an 800x1600 screen has a scale of 2 on both axes: a click at (100, 200)
  // from the top left becomes (200, 1600 - 400) = (200, 1200) from the lower left.
  auto screen = [&](int x, int y) {
    return glm::vec2(static_cast<float>(x) * sx,
                     static_cast<float>(engine_.platform().screenHeight) - static_cast<float>(y) * sy);
  };
  switch (e.type) {
    case SDL_QUIT:
      engine_.RequestQuit();
      break;
    case SDL_WINDOWEVENT:
      // SDL_QUIT comes by itself only when the last window closes, so closing this one asks to
      // quit directly. SIZE_CHANGED covers resizes made by the user as well as those made through
      // SDL calls.
      if (e.window.event == SDL_WINDOWEVENT_CLOSE)
        engine_.RequestQuit();
      else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        FollowSize();
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) InputFeed::PointerDown(0, screen(e.button.x, e.button.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) InputFeed::PointerUp(0, screen(e.button.x, e.button.y));
      break;
    case SDL_MOUSEMOTION:
      // Sent whether or not a button is held, under the same pointer id 0 as the left button.
      InputFeed::PointerMove(0, screen(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEWHEEL:
      InputFeed::Wheel({e.wheel.preciseX, e.wheel.preciseY});
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      KeyCode k;
      // Auto-repeat is dropped, so a held key gives one press and one release; `k` is read only
      // after MapKey has set it.
      if (!e.key.repeat && MapKey(e.key.keysym.sym, k)) InputFeed::Key(k, e.type == SDL_KEYDOWN);
      break;
    }
    case SDL_TEXTINPUT:
      InputFeed::Text(e.text.text);
      break;
    default:
      break;
  }
}

}  // namespace engine
