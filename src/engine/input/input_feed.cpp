#include "engine/input/input_feed.h"

#include "engine/ui/event_system.h"

namespace engine::InputFeed {

void PointerDown(int pointerId, glm::vec2 p) {
  if (pointerId == 0) Input::SetPointer(p, true);
  EventSystem::QueuePointer(PointerPhase::Down, p, pointerId);
}

void PointerMove(int pointerId, glm::vec2 p) {
  if (pointerId == 0) Input::MovePointer(p);
  EventSystem::QueuePointer(PointerPhase::Move, p, pointerId);
}

void PointerUp(int pointerId, glm::vec2 p) {
  if (pointerId == 0) Input::SetPointer(p, false);
  EventSystem::QueuePointer(PointerPhase::Up, p, pointerId);
}

void Wheel(glm::vec2 delta) { Input::AddScroll(delta); }
void Key(KeyCode key, bool down) { Input::SetKey(key, down); }
void Text(std::string_view utf8) { Input::AddText(utf8); }

}  // namespace engine::InputFeed
