/*
 * Double-buffers input. Platform reports gather in the reported state under a mutex, and
 * BeginFrame copies them to the frame state that the getters read, so answers stay the same
 * throughout a frame. The getters take no lock, so they belong on the thread that calls
 * BeginFrame.
 */
#include "engine/input/input.h"

#include <array>
#include <mutex>

namespace engine::Input {

namespace {
constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
std::mutex g_mutex;
std::array<bool, kKeys> g_reported{};  // what the platform says now
std::array<bool, kKeys> g_now{};       // this frame
std::array<bool, kKeys> g_before{};    // the frame before

struct Pointer {
  glm::vec2 position{0.0f};
  bool pressed = false;
  glm::vec2 scroll{0.0f};
  std::string text;
};
Pointer g_pointerReported, g_pointerNow;
// Text typed in one frame is bounded: a flood of events never grows it without end.
constexpr size_t kMaxTextPerFrame = 4096;

size_t Index(KeyCode k) { return static_cast<size_t>(k); }
}  // namespace

bool GetKey(KeyCode key) { return g_now[Index(key)]; }
bool GetKeyDown(KeyCode key) { return g_now[Index(key)] && !g_before[Index(key)]; }
bool GetKeyUp(KeyCode key) { return !g_now[Index(key)] && g_before[Index(key)]; }

void SetKey(KeyCode key, bool down) {
  std::lock_guard lock(g_mutex);
  // Overwrites the earlier report, so the last one before BeginFrame decides what the frame sees.
  g_reported[Index(key)] = down;
}

glm::vec2 mousePosition() { return g_pointerNow.position; }
bool GetMouseButton(int button) { return button == 0 && g_pointerNow.pressed; }
glm::vec2 mouseScrollDelta() { return g_pointerNow.scroll; }
const std::string& inputString() { return g_pointerNow.text; }

void SetPointer(glm::vec2 position, bool pressed) {
  std::lock_guard lock(g_mutex);
  g_pointerReported.position = position;
  g_pointerReported.pressed = pressed;
}

void MovePointer(glm::vec2 position) {
  std::lock_guard lock(g_mutex);
  g_pointerReported.position = position;
}

void AddScroll(glm::vec2 delta) {
  std::lock_guard lock(g_mutex);
  g_pointerReported.scroll += delta;
}

void AddText(std::string_view utf8) {
  std::lock_guard lock(g_mutex);
  // Text that would pass the limit is dropped whole, not cut, so no UTF-8 sequence is split.
  if (g_pointerReported.text.size() + utf8.size() <= kMaxTextPerFrame) g_pointerReported.text.append(utf8);
}

void BeginFrame() {
  std::lock_guard lock(g_mutex);
  // Has to come before g_now is overwritten, or the two would be equal and no key change would
  // show.
  g_before = g_now;
  g_now = g_reported;
  g_pointerNow = g_pointerReported;
  // Scroll and text are amounts for one frame, so they start again from nothing; position and the
  // pressed state carry over.
  g_pointerReported.scroll = {0, 0};
  g_pointerReported.text.clear();
}

void Reset() {
  std::lock_guard lock(g_mutex);
  g_reported = {};
  g_now = {};
  // With both frames cleared, a key that was held does not show up as released.
  g_before = {};
  g_pointerReported = {};
  g_pointerNow = {};
}

}  // namespace engine::Input
