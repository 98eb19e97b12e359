#pragma once
// Keyboard state of the current frame. The platform (a window, a test) reports key changes
// with SetKey; GetKeyDown / GetKeyUp hold for the one frame in which the change was seen.
namespace engine {

enum class KeyCode { Escape = 0, Return, Space, Backspace, Count };

namespace Input {
bool GetKey(KeyCode key);
bool GetKeyDown(KeyCode key);
bool GetKeyUp(KeyCode key);
// From the platform: the key is now down (or up). Seen by the next frame.
void SetKey(KeyCode key, bool down);
// Called by the engine at the start of each frame's input stage.
void BeginFrame();
void Reset();
}  // namespace Input

}  // namespace engine
