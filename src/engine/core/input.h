#pragma once
// Input state of the current frame: keys, typed text, touches and the mouse.
//
// The platform (a window, a test, injected input) reports changes as they happen; the engine
// takes them in at the start of each frame's input stage (BeginFrame), and the queries below
// answer for that frame. GetKeyDown / GetKeyUp and the mouse's Down / Up hold for the one
// frame in which the change was seen.
//
// Every pressed pointer is a touch (its finger id is the pointer id), up to kMaxTouches at
// once; a press beyond that is ignored until one of them lifts. A touch is Began in the frame
// its press arrives, Moved or Stationary while held, Ended (or Cancelled when the platform
// gave it up) in the frame its release arrives, and gone the frame after. A press and release
// that arrive between the same two frames are both seen: the release waits one frame. The
// mouse follows the pointers: its position is the last pointer position reported, and a
// button is held while a pointer pressed with it is down.
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

// Letters and digits arrive as typed text, not as keys.
enum class KeyCode {
  Escape = 0,
  Return,
  Space,
  Backspace,
  Delete,
  Tab,
  LeftArrow,
  RightArrow,
  UpArrow,
  DownArrow,
  Home,
  End,
  KeypadEnter,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  PageUp,
  PageDown,
  Insert,
  Count
};

// The key of a name as the enumerator reads ("LeftArrow"); false for none.
bool KeyCodeNamed(std::string_view name, KeyCode& out);
// Every key name, comma-separated (for messages).
std::string KeyCodeNames();

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

// What a pointer did (from the platform's mouse or touch screen, or injected).
enum class PointerPhase { Down = 0, Move = 1, Up = 2, Cancel = 3 };

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.0f};
  glm::vec2 deltaPosition{0.0f};  // since the frame before
  float deltaTime = 0.0f;         // seconds since the touch last changed
  int tapCount = 1;               // presses in quick succession at about the same place
  TouchPhase phase = TouchPhase::Began;
};

// One key press or one piece of typed text of the frame, in the order they came.
struct TypedInput {
  KeyCode key = KeyCode::Count;  // Count: this is typed text
  std::string text;              // UTF-8
};

namespace Input {

constexpr int kMaxTouches = 10;

bool GetKey(KeyCode key);
bool GetKeyDown(KeyCode key);
bool GetKeyUp(KeyCode key);
// This frame's text (valid UTF-8) and key presses, in order.
const std::string& inputString();
const std::vector<TypedInput>& typed();

int touchCount();
const Touch& GetTouch(int index);  // index in 0 .. touchCount()-1
const std::vector<Touch>& touches();

glm::vec3 mousePosition();
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
glm::vec2 mouseScrollDelta();

// From the platform (any thread); seen by the next frame.
void SetKey(KeyCode key, bool down);
void ReportText(std::string utf8);  // invalid bytes are dropped
void ReportPointer(PointerPhase phase, glm::vec2 screenPosition, int pointerId = 0,
                   InputButton button = InputButton::Left);
void ReportScroll(glm::vec2 delta);

// Called by the engine at the start of each frame's input stage.
void BeginFrame(double unscaledTime = 0.0);
void Reset();

}  // namespace Input

}  // namespace engine
