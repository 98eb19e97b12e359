/*
 * Turns platform reports, which may come at any time and from another thread, into a fixed picture
 * of input for one frame. The Set and Report functions only note or queue changes under the mutex;
 * BeginFrame takes them over, and the queries read what it left without locking, so they belong on
 * the thread that calls it. Pointer reports go one by one through Apply, which starts, moves or
 * ends a touch, or holds a report back for the next frame when it would hide a phase. Held mouse
 * buttons and tap counts are derived from those same presses and releases.
 */
#include "engine/core/input.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <mutex>
#include <utility>

#include "engine/core/utf8.h"

namespace engine {

namespace {
// Indexed by the value of KeyCode, so the order here must be the enumerator order; the assert
// below checks only the number of names.
constexpr const char* kKeyNames[] = {
    "Escape",       "Return",    "Space",    "Backspace", "Delete",      "Tab",       "LeftArrow",  "RightArrow",
    "UpArrow",      "DownArrow", "Home",     "End",       "KeypadEnter", "LeftShift", "RightShift", "LeftControl",
    "RightControl", "LeftAlt",   "RightAlt", "PageUp",    "PageDown",    "Insert"};
static_assert(std::size(kKeyNames) == static_cast<size_t>(KeyCode::Count), "a name for every key");
}  // namespace

// Compares the name exactly, case included, and leaves `out` untouched when nothing matches.
bool KeyCodeNamed(std::string_view name, KeyCode& out) {
  for (size_t i = 0; i < std::size(kKeyNames); ++i)
    if (name == kKeyNames[i]) {
      out = static_cast<KeyCode>(i);
      return true;
    }
  return false;
}

std::string KeyCodeNames() {
  std::string all;
  for (const char* n : kKeyNames) all += (all.empty() ? "" : ", ") + std::string(n);
  return all;
}

}  // namespace engine

namespace engine::Input {

namespace {

constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
constexpr int kButtons = 3;
// Presses closer than this in time and place count as one more tap of the same finger.
constexpr double kTapInterval = 0.5;
constexpr float kTapDistance = 40.0f;

struct PointerReport {
  PointerPhase phase;
  glm::vec2 position;
  int pointerId;
  InputButton button;
};

struct ActiveTouch {
  Touch touch;
  InputButton button = InputButton::Left;
  double lastChange = 0.0;
};

struct State {
  std::mutex mutex;  // guards the reported side (the platform may report from its own thread)
  std::array<bool, kKeys> reported{};
  std::vector<TypedInput> pendingTyped;
  std::vector<PointerReport> pendingPointers;
  glm::vec2 pendingScroll{0.0f};

  // This frame.
  std::array<bool, kKeys> now{};
  std::array<bool, kKeys> before{};
  std::vector<TypedInput> typed;
  std::string inputString;
  std::vector<ActiveTouch> active;
  std::vector<Touch> touches;
  std::vector<int> ignored;  // pointers pressed while every touch slot was taken
  glm::vec2 mouse{0.0f};
  std::array<bool, kButtons> held{};
  std::array<bool, kButtons> wentDown{};
  std::array<bool, kButtons> wentUp{};
  glm::vec2 scroll{0.0f};
  // Where and when the last touch ended, for tap counts.
  glm::vec2 lastTapPosition{0.0f};
  double lastTapTime = -1e9;
  int lastTapCount = 0;
};

State& S() {
  static State s;
  return s;
}

size_t Index(KeyCode k) { return static_cast<size_t>(k); }
// Clamped because the result indexes the button arrays: a value of 7 becomes 2, and -1 becomes 0.
int ButtonIndex(InputButton b) { return std::clamp(static_cast<int>(b), 0, kButtons - 1); }

// The result points into the vector and is invalid once a touch is added or erased. A touch that
// ended this frame is still found, as it stays in the list until the next BeginFrame.
ActiveTouch* Find(State& s, int id) {
  for (auto& t : s.active)
    if (t.touch.fingerId == id) return &t;
  return nullptr;
}

bool Ending(const ActiveTouch& t) {
  return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Cancelled;
}

void Press(State& s, const PointerReport& r, double now) {
  if (s.active.size() >= static_cast<size_t>(kMaxTouches)) {
    // Remembered so that later moves and the release of this pointer are swallowed, even if a slot
    // frees up meanwhile.
    s.ignored.push_back(r.pointerId);
    return;
  }
  ActiveTouch t;
  t.touch.fingerId = r.pointerId;
  t.touch.position = r.position;
  t.touch.phase = TouchPhase::Began;
  glm::vec2 d = r.position - s.lastTapPosition;
  // Time runs from the last release, and distances are compared squared to avoid a root. After a
  // tap with count 1 released at (100, 100) at 2.0 s, a press at (130, 120) at 2.4 s gives 0.4 <=
  // 0.5 and 900 + 400 = 1300 <= 1600, so its count is 2.
  bool again = now - s.lastTapTime <= kTapInterval && d.x * d.x + d.y * d.y <= kTapDistance * kTapDistance;
  t.touch.tapCount = again ? s.lastTapCount + 1 : 1;
  t.button = r.button;
  t.lastChange = now;
  s.active.push_back(t);
  int b = ButtonIndex(r.button);
  s.held[b] = true;
  s.wentDown[b] = true;
}

void Release(State& s, ActiveTouch& t, const PointerReport& r, double now) {
  // Added to what earlier moves of this frame left: 10 to 14, then a release at 15, gives 5 in
  // total. It must come before the position is overwritten.
  t.touch.deltaPosition += r.position - t.touch.position;
  t.touch.position = r.position;
  t.touch.phase = r.phase == PointerPhase::Cancel ? TouchPhase::Cancelled : TouchPhase::Ended;
  t.touch.deltaTime = static_cast<float>(now - t.lastChange);
  if (t.touch.phase == TouchPhase::Ended) {
    s.lastTapPosition = r.position;
    s.lastTapTime = now;
    s.lastTapCount = t.touch.tapCount;
  }
  int b = ButtonIndex(t.button);
  // Two fingers can hold the same button; it goes up only when the last of them lifts.
  bool stillHeld = std::any_of(s.active.begin(), s.active.end(), [&](const ActiveTouch& o) {
    return &o != &t && !Ending(o) && ButtonIndex(o.button) == b;
  });
  if (!stillHeld) {
    s.held[b] = false;
    s.wentUp[b] = true;
  }
}

// Applies one report; false when it has to wait for the next frame (a release right after
// the press of the same frame, so that both phases are seen).
bool Apply(State& s, const PointerReport& r, double now) {
  s.mouse = r.position;
  if (auto it = std::find(s.ignored.begin(), s.ignored.end(), r.pointerId); it != s.ignored.end()) {
    if (r.phase == PointerPhase::Up || r.phase == PointerPhase::Cancel) s.ignored.erase(it);
    return true;
  }
  ActiveTouch* t = Find(s, r.pointerId);
  switch (r.phase) {
    case PointerPhase::Down:
      if (t && Ending(*t)) return false;  // lifted and pressed again: the new press is next frame's
      // A second Down for a touch that is still held is dropped.
      if (!t) Press(s, r, now);
      return true;
    case PointerPhase::Move:
      if (!t) return true;  // hovering
      if (Ending(*t)) return false;
      t->touch.deltaPosition += r.position - t->touch.position;
      t->touch.position = r.position;
      // A press that also moves in its first frame stays Began, so the start of the touch is not
      // hidden by Moved.
      if (t->touch.phase != TouchPhase::Began) t->touch.phase = TouchPhase::Moved;
      return true;
    case PointerPhase::Up:
    case PointerPhase::Cancel:
      if (!t) return true;
      if (t->touch.phase == TouchPhase::Began || Ending(*t)) return false;
      Release(s, *t, r, now);
      return true;
  }
  return true;
}

}  // namespace

bool GetKey(KeyCode key) { return S().now[Index(key)]; }
bool GetKeyDown(KeyCode key) { return S().now[Index(key)] && !S().before[Index(key)]; }
bool GetKeyUp(KeyCode key) { return !S().now[Index(key)] && S().before[Index(key)]; }
const std::string& inputString() { return S().inputString; }
const std::vector<TypedInput>& typed() { return S().typed; }

int touchCount() { return static_cast<int>(S().touches.size()); }
// Throws std::out_of_range for a bad index; a negative one becomes a huge size_t and throws too.
const Touch& GetTouch(int index) { return S().touches.at(static_cast<size_t>(index)); }
const std::vector<Touch>& touches() { return S().touches; }

glm::vec3 mousePosition() { return {S().mouse.x, S().mouse.y, 0.0f}; }
bool GetMouseButton(int button) { return button >= 0 && button < kButtons && S().held[static_cast<size_t>(button)]; }
bool GetMouseButtonDown(int button) {
  return button >= 0 && button < kButtons && S().wentDown[static_cast<size_t>(button)];
}
bool GetMouseButtonUp(int button) {
  return button >= 0 && button < kButtons && S().wentUp[static_cast<size_t>(button)];
}
glm::vec2 mouseScrollDelta() { return S().scroll; }

void SetKey(KeyCode key, bool down) {
  // Count is the size of the key arrays, so it would index one past their end.
  if (key == KeyCode::Count) return;
  State& s = S();
  std::lock_guard lock(s.mutex);
  // A press is typed input too (a text field takes backspace, arrows and return from here),
  // so a press and release between two frames is still seen.
  if (down && !s.reported[Index(key)]) s.pendingTyped.push_back({key, {}});
  s.reported[Index(key)] = down;
}

void ReportText(std::string utf8) {
  std::string clean = EncodeUtf8(DecodeUtf8(utf8, 0));
  if (clean.empty()) return;
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.pendingTyped.push_back({KeyCode::Count, std::move(clean)});
}

void ReportPointer(PointerPhase phase, glm::vec2 pos, int pointerId, InputButton button) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.pendingPointers.push_back({phase, pos, pointerId, button});
}

void ReportScroll(glm::vec2 delta) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.pendingScroll += delta;
}

void BeginFrame(double now) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.before = s.now;
  s.now = s.reported;
  s.typed = std::move(s.pendingTyped);
  s.pendingTyped.clear();
  s.inputString.clear();
  for (const auto& t : s.typed) s.inputString += t.text;
  s.scroll = std::exchange(s.pendingScroll, glm::vec2(0.0f));
  s.wentDown = {};
  s.wentUp = {};

  // Touches that ended last frame were visible for that one frame; removing them first frees their
  // slots for this frame's presses.
  std::erase_if(s.active, [](const ActiveTouch& t) { return Ending(t); });
  for (auto& t : s.active) {
    t.touch.deltaPosition = glm::vec2(0.0f);
    t.touch.phase = TouchPhase::Stationary;
  }
  // Reports of a pointer that has to wait keep their order: everything after the first
  // waiting one of the same pointer waits too.
  std::vector<PointerReport> waiting;
  std::vector<int> waitingIds;
  // Down, Up, Down, Up of one pointer arriving together take four frames: Began, Ended, Began,
  // Ended, with one report applied in each.
  for (const auto& r : s.pendingPointers) {
    bool blocked = std::find(waitingIds.begin(), waitingIds.end(), r.pointerId) != waitingIds.end();
    if (blocked || !Apply(s, r, now)) {
      waiting.push_back(r);
      if (!blocked) waitingIds.push_back(r.pointerId);
    }
  }
  s.pendingPointers = std::move(waiting);
  for (auto& t : s.active) {
    // A touch that rested for several frames and then moves gets the whole time since its last
    // change, not just one frame's.
    if (t.touch.phase == TouchPhase::Moved) {
      t.touch.deltaTime = static_cast<float>(now - t.lastChange);
      t.lastChange = now;
    }
  }
  s.touches.clear();
  for (const auto& t : s.active) s.touches.push_back(t.touch);
}

// Clears the reported side too, so a key still held down reads as up until it is reported again.
void Reset() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.reported = {};
  s.now = {};
  s.before = {};
  s.pendingTyped.clear();
  s.pendingPointers.clear();
  s.pendingScroll = glm::vec2(0.0f);
  s.typed.clear();
  s.inputString.clear();
  s.active.clear();
  s.touches.clear();
  s.ignored.clear();
  s.mouse = glm::vec2(0.0f);
  s.held = {};
  s.wentDown = {};
  s.wentUp = {};
  s.scroll = glm::vec2(0.0f);
  s.lastTapTime = -1e9;
  s.lastTapCount = 0;
}

}  // namespace engine::Input
