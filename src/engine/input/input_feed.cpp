#include "engine/input/input_feed.h"

#include <string>

#include "engine/ui/event_system.h"

namespace engine::InputFeed {

// Pointers go through the event system's queue, which also keeps the touches and the mouse.
void PointerDown(int pointerId, glm::vec2 p) { EventSystem::QueuePointer(PointerPhase::Down, p, pointerId); }
void PointerMove(int pointerId, glm::vec2 p) { EventSystem::QueuePointer(PointerPhase::Move, p, pointerId); }
void PointerUp(int pointerId, glm::vec2 p) { EventSystem::QueuePointer(PointerPhase::Up, p, pointerId); }
void Wheel(glm::vec2 delta) { Input::ReportScroll(delta); }
void Key(KeyCode key, bool down) { Input::SetKey(key, down); }
void Text(std::string_view utf8) { Input::ReportText(std::string(utf8)); }

}  // namespace engine::InputFeed
