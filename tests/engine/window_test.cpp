// The window path under a virtual X server: a window opens at the screen size, shows the
// frame, takes a click on a button through its own event queue, reads the frame back for
// the screen capture, and asks the engine to quit when it is closed. Skipped where Xvfb is
// not installed (scripts/deps.sh installs it).
#include <gtest/gtest.h>

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/render/screen_capture.h"
#include "engine/render/window.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

using namespace engine;

namespace {

// SDL's window under X loads the GL driver, which SDL unloads again when the window closes:
// memory the driver's globals still point to would then count as leaked, in frames of a
// module no longer there to be named. Every library loaded so far is kept loaded for the life
// of the process (it loads nothing new), so the leak check sees what the driver holds and
// names what it cannot see as held (tests/lsan.supp names those libraries); our own window
// code is checked like the rest.
int KeepOne(dl_phdr_info* info, size_t, void*) {
  if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
  return 0;
}
void KeepTheLoadedLibraries() { dl_iterate_phdr(&KeepOne, nullptr); }

constexpr const char* kXvfb = "/usr/bin/Xvfb";

// An Xvfb of our own on a display number no other test uses at the same time.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    if (access(kXvfb, X_OK) != 0) return;
    for (int n = 90 + static_cast<int>(getpid() % 50); n < 200 && pid_ <= 0; ++n) {
      if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) continue;
      name_ = ":" + std::to_string(n);
      pid_ = fork();
      if (pid_ == 0) {
        execl(kXvfb, kXvfb, name_.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        _exit(127);
      }
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (!std::filesystem::exists(socket)) Stop();
    }
  }
  ~VirtualDisplay() { Stop(); }
  bool ok() const { return pid_ > 0; }
  const std::string& name() const { return name_; }

 private:
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid_ = -1;
  std::string name_;
};

struct QuitProbe : Component {
  int* quits = nullptr;
  void OnApplicationQuit() override { ++*quits; }
};

void PushMouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

TEST(WindowTest, OpensDrawsTakesAClickAndQuitsWhenClosed) {
  VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << "no Xvfb at " << kXvfb;
  setenv("DISPLAY", display.name().c_str(), 1);

  EngineOptions o;
  o.platform.screenWidth = 320;
  o.platform.screenHeight = 240;
  Engine engine(o);
  SceneObject* root = engine.scene().Create("Canvas", std::make_unique<RectTransform>());
  root->AddComponent<Canvas>();
  engine.scene().Create("EventSystem")->AddComponent<EventSystem>();
  SceneObject* button = engine.scene().Create("Button", std::make_unique<RectTransform>());
  button->transform()->SetParent(root->transform(), false);
  static_cast<RectTransform*>(button->transform())->SetSizeDelta({100, 60});
  button->AddComponent<Image>()->SetColor({1, 0, 0, 1});
  int clicks = 0, quits = 0;
  auto* b = button->AddComponent<Button>();
  b->onClick.AddListener([&] { ++clicks; });
  b->transition = Selectable::Transition::None;  // the virtual pointer may rest on it: no hover tint
  engine.scene().Create("probe")->AddComponent<QuitProbe>()->quits = &quits;

  auto window = Window::Open(engine, "cove test");
  KeepTheLoadedLibraries();
  ASSERT_EQ(window->width(), 320);
  ASSERT_EQ(window->height(), 240);
  engine.StepFrames(2, 1.0f / 60);

  // The frame read back from the window: the red button in the middle, black around it.
  int w = 0, h = 0;
  std::vector<uint8_t> rgb = ReadScreenRgb(w, h);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 240);
  auto at = [&](int x, int y) {
    return glm::ivec3(rgb[(y * w + x) * 3], rgb[(y * w + x) * 3 + 1], rgb[(y * w + x) * 3 + 2]);
  };
  EXPECT_EQ(at(160, 120), glm::ivec3(255, 0, 0));
  EXPECT_EQ(at(10, 10), glm::ivec3(0, 0, 0));

  // A click on the button, through the window's own event queue; one outside it.
  PushMouse(SDL_MOUSEBUTTONDOWN, 160, 120);
  engine.Step(1.0f / 60);
  PushMouse(SDL_MOUSEBUTTONUP, 162, 118);
  engine.StepFrames(2, 1.0f / 60);
  PushMouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  engine.Step(1.0f / 60);
  PushMouse(SDL_MOUSEBUTTONUP, 10, 10);
  engine.StepFrames(2, 1.0f / 60);
  EXPECT_EQ(clicks, 1);

  // Closing the window: the engine stops at the end of the frame; its owner sends the quit.
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = 0;
  SDL_PushEvent(&close);
  EXPECT_LT(engine.Run(100), 100);
  EXPECT_TRUE(engine.quitRequested());
  engine.SendQuit();
  EXPECT_EQ(quits, 1);
  window.reset();
  unsetenv("DISPLAY");
}

// A text in its colour over a picture: the window's renderer is given the glyph atlas (kept
// one byte a texel) widened to RGBA, and must show what the software path draws headless.
std::vector<uint8_t> TextFrame(bool window, int& w, int& h) {
  EngineOptions o;
  o.platform.screenWidth = 160;
  o.platform.screenHeight = 64;
  Engine engine(o);
  SceneObject* root = engine.scene().Create("Canvas", std::make_unique<RectTransform>());
  root->AddComponent<Canvas>();
  SceneObject* back = engine.scene().Create("Back", std::make_unique<RectTransform>());
  back->transform()->SetParent(root->transform(), false);
  static_cast<RectTransform*>(back->transform())->SetSizeDelta({160, 64});
  back->AddComponent<Image>()->SetColor({0.1f, 0.3f, 0.6f, 1});
  SceneObject* label = engine.scene().Create("Label", std::make_unique<RectTransform>());
  label->transform()->SetParent(root->transform(), false);
  static_cast<RectTransform*>(label->transform())->SetSizeDelta({160, 64});
  auto* text = label->AddComponent<Text>();
  text->SetFontSize(24);
  text->SetColor({1.0f, 0.8f, 0.2f, 0.75f});
  text->SetText("Hello 你好");
  std::unique_ptr<Window> shown;
  if (window) {
    shown = Window::Open(engine, "cove text");
    KeepTheLoadedLibraries();
  }
  engine.StepFrames(2, 1.0f / 60);
  return ReadScreenRgb(w, h);
}

TEST(WindowTest, TextLooksAsItDoesHeadless) {
  VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << "no Xvfb at " << kXvfb;
  int hw = 0, hh = 0, ww = 0, wh = 0;
  const std::vector<uint8_t> headless = TextFrame(false, hw, hh);
  setenv("DISPLAY", display.name().c_str(), 1);
  const std::vector<uint8_t> shown = TextFrame(true, ww, wh);
  unsetenv("DISPLAY");
  ASSERT_EQ(ww, hw);
  ASSERT_EQ(wh, hh);
  ASSERT_EQ(shown.size(), headless.size());
  const uint8_t background[3] = {26, 77, 153};
  size_t inked = 0, differ = 0;
  for (size_t i = 0; i < headless.size(); i += 3) {
    bool ink = false, off = false;
    for (size_t c = 0; c < 3; ++c) {
      ink = ink || std::abs(headless[i + c] - background[c]) > 8;
      off = off || std::abs(headless[i + c] - shown[i + c]) > 2;  // a renderer's own rounding
    }
    inked += ink;
    differ += off;
  }
  EXPECT_GT(inked, 200u) << "the text is drawn";
  EXPECT_EQ(differ, 0u) << "pixels that differ between the window and the headless frame";
}

// A phone screen taller than the display (640x480 here) opens scaled down to fit, in its
// proportions, and the screen follows the window.
TEST(WindowTest, AScreenLargerThanTheDisplayOpensScaledDownToFit) {
  VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << "no Xvfb at " << kXvfb;
  setenv("DISPLAY", display.name().c_str(), 1);
  EngineOptions o;
  o.platform.screenWidth = 1080;
  o.platform.screenHeight = 2160;
  Engine engine(o);
  auto window = Window::Open(engine, "cove fit");
  KeepTheLoadedLibraries();
  EXPECT_LE(window->height(), 480);
  EXPECT_GT(window->height(), 300) << "scaled to the display, not further";
  EXPECT_NEAR(static_cast<double>(window->width()) / window->height(), 0.5, 0.01);
  EXPECT_EQ(engine.platform().screenWidth, window->width());
  EXPECT_EQ(engine.platform().screenHeight, window->height());
  window.reset();
  unsetenv("DISPLAY");
}

// Keys pressed in the window reach the input layer by their names; letters come as text.
TEST(WindowTest, KeysAndTextReachTheInputLayer) {
  VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << "no Xvfb at " << kXvfb;
  setenv("DISPLAY", display.name().c_str(), 1);
  EngineOptions o;
  o.platform.screenWidth = 64;
  o.platform.screenHeight = 64;
  Engine engine(o);
  auto window = Window::Open(engine, "cove keys");
  KeepTheLoadedLibraries();
  const struct {
    SDL_Keycode sdl;
    KeyCode key;
  } keys[] = {{SDLK_LEFT, KeyCode::LeftArrow},
              {SDLK_RIGHT, KeyCode::RightArrow},
              {SDLK_UP, KeyCode::UpArrow},
              {SDLK_DOWN, KeyCode::DownArrow},
              {SDLK_TAB, KeyCode::Tab},
              {SDLK_DELETE, KeyCode::Delete},
              {SDLK_HOME, KeyCode::Home},
              {SDLK_END, KeyCode::End},
              {SDLK_KP_ENTER, KeyCode::KeypadEnter},
              {SDLK_LSHIFT, KeyCode::LeftShift},
              {SDLK_RCTRL, KeyCode::RightControl},
              {SDLK_LALT, KeyCode::LeftAlt},
              {SDLK_ESCAPE, KeyCode::Escape},
              {SDLK_PAGEDOWN, KeyCode::PageDown}};
  // The window's events are read in the frame's input stage: the next frame sees them.
  for (const auto& k : keys) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k.sdl;
    SDL_PushEvent(&e);
    engine.StepFrames(2, 1.0f / 60);
    EXPECT_TRUE(Input::GetKey(k.key)) << SDL_GetKeyName(k.sdl);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    engine.StepFrames(2, 1.0f / 60);
    EXPECT_FALSE(Input::GetKey(k.key)) << SDL_GetKeyName(k.sdl);
  }
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "a7");
  SDL_PushEvent(&text);
  engine.Step(1.0f / 60);
  engine.Step(1.0f / 60);
  EXPECT_EQ(Input::inputString(), "a7");
  window.reset();
  unsetenv("DISPLAY");
}

}  // namespace
