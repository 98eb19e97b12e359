#pragma once
// The one way platform input enters the engine: the window's events and the scripted
// injections of headless runs both come through here. Pointers (the left mouse button is
// pointer 0) go to the event system's queue and the pointer state; keys and text to the
// keyboard state. Screen points are pixels with the origin at the lower-left corner. All of
// it is seen by the next frame.
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/input/input.h"

namespace engine::InputFeed {

void PointerDown(int pointerId, glm::vec2 screenPoint);
void PointerMove(int pointerId, glm::vec2 screenPoint);
void PointerUp(int pointerId, glm::vec2 screenPoint);
void Wheel(glm::vec2 delta);
void Key(KeyCode key, bool down);
void Text(std::string_view utf8);

}  // namespace engine::InputFeed
