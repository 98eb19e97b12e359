#pragma once
// Keyboard state of the current frame. The platform (a window, a test) reports key changes
// with SetKey; GetKeyDown / GetKeyUp hold for the one frame in which the change was seen.
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

namespace engine {

enum class KeyCode { Escape = 0, Return, Space, Backspace, Count };

namespace Input {
bool GetKey(KeyCode key);
bool GetKeyDown(KeyCode key);
bool GetKeyUp(KeyCode key);
// From the platform: the key is now down (or up). Seen by the next frame.
void SetKey(KeyCode key, bool down);
// The pointer (mouse or first touch): where it is in screen pixels (origin lower-left), and
// whether it is pressed; the wheel's movement and the text typed during the last frame.
glm::vec2 mousePosition();
bool GetMouseButton(int button);
glm::vec2 mouseScrollDelta();
const std::string& inputString();
// From the platform, seen by the next frame.
void SetPointer(glm::vec2 position, bool pressed);
void MovePointer(glm::vec2 position);
void AddScroll(glm::vec2 delta);
void AddText(std::string_view utf8);
// Called by the engine at the start of each frame's input stage.
void BeginFrame();
void Reset();
}  // namespace Input

}  // namespace engine
