#pragma once
// A desktop window: resizable, of the platform's screen size at first, showing every frame
// the engine draws (the window's renderer becomes the output) and feeding its mouse, wheel,
// keys and text into the engine's input. Resizing it changes the screen size (canvases
// follow at the next layout); closing it asks the engine to quit at the end of the frame.
// Only the video subsystem is started here, and only it is stopped again.
#include <memory>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace engine {

class Engine;
class RenderDevice;

class Window {
 public:
  // Throws std::runtime_error, with a message fit for the user, when there is no display or
  // SDL cannot make the window.
  static std::unique_ptr<Window> Open(Engine& engine, const std::string& title);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Reads the window's pending events now (the engine does it at each input stage).
  void Pump();
  int width() const;  // drawable pixels
  int height() const;

 private:
  explicit Window(Engine& engine);
  void Handle(const SDL_Event& e);
  void FollowSize();

  Engine& engine_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<RenderDevice> device_;
  int hook_ = 0;
  bool videoStarted_ = false;
};

}  // namespace engine
