#include "engine/core/input.h"

#include <array>
#include <mutex>

namespace engine::Input {

namespace {
constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
std::mutex g_mutex;
std::array<bool, kKeys> g_reported{};  // what the platform says now
std::array<bool, kKeys> g_now{};       // this frame
std::array<bool, kKeys> g_before{};    // the frame before

size_t Index(KeyCode k) { return static_cast<size_t>(k); }
}  // namespace

bool GetKey(KeyCode key) { return g_now[Index(key)]; }
bool GetKeyDown(KeyCode key) { return g_now[Index(key)] && !g_before[Index(key)]; }
bool GetKeyUp(KeyCode key) { return !g_now[Index(key)] && g_before[Index(key)]; }

void SetKey(KeyCode key, bool down) {
  std::lock_guard lock(g_mutex);
  g_reported[Index(key)] = down;
}

void BeginFrame() {
  std::lock_guard lock(g_mutex);
  g_before = g_now;
  g_now = g_reported;
}

void Reset() {
  std::lock_guard lock(g_mutex);
  g_reported = {};
  g_now = {};
  g_before = {};
}

}  // namespace engine::Input
