#pragma once
// The one way platform input enters the engine: the window's events and the scripted
// injections of headless runs both come through here. Pointers (the left mouse button is
// pointer 0, the first touch) go to the event system's queue and the touch and mouse state;
// keys, text and the wheel to the input state. Screen points are pixels with the origin at the lower-left corner. All
// of it is seen by the next frame.
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/core/input.h"

namespace engine::InputFeed {

// Where pointer events go: the UI's event system installs its queue here (which also reports
// them to the input state); without one they go to the input state alone.
using PointerRoute = void (*)(PointerPhase phase, glm::vec2 screenPoint, int pointerId, InputButton button);
void SetPointerRoute(PointerRoute route);
// Where the wheel goes: the event system scrolls what lies under the pointer (and reports the
// wheel to the input state); without one, to the input state alone.
using WheelRoute = void (*)(glm::vec2 delta);
void SetWheelRoute(WheelRoute route);

void PointerDown(int pointerId, glm::vec2 screenPoint);
void PointerMove(int pointerId, glm::vec2 screenPoint);
void PointerUp(int pointerId, glm::vec2 screenPoint);
// The platform took the pointer away (a call came in, the touch left the window): drags end
// without a drop and nothing is clicked.
void PointerCancel(int pointerId, glm::vec2 screenPoint);
void Wheel(glm::vec2 delta);
void Key(KeyCode key, bool down);
void Text(std::string_view utf8);

}  // namespace engine::InputFeed
