/*
 * Forwards platform input to the input state, one call at a time. Pointers and the wheel go to an
 * installed route instead when there is one, so that route must pass them on to the input state
 * itself; keys and text have no route.
 */
#include "engine/core/input_feed.h"

#include <string>

namespace engine::InputFeed {

namespace {
PointerRoute g_route = nullptr;
WheelRoute g_wheel = nullptr;
// A route is given the left button; without one, ReportPointer's default is the same.
void Route(PointerPhase phase, glm::vec2 p, int pointerId) {
  if (g_route)
    g_route(phase, p, pointerId, InputButton::Left);
  else
    Input::ReportPointer(phase, p, pointerId);
}
}  // namespace

void SetPointerRoute(PointerRoute route) { g_route = route; }
void SetWheelRoute(WheelRoute route) { g_wheel = route; }

void PointerDown(int pointerId, glm::vec2 p) { Route(PointerPhase::Down, p, pointerId); }
void PointerMove(int pointerId, glm::vec2 p) { Route(PointerPhase::Move, p, pointerId); }
void PointerUp(int pointerId, glm::vec2 p) { Route(PointerPhase::Up, p, pointerId); }
void PointerCancel(int pointerId, glm::vec2 p) { Route(PointerPhase::Cancel, p, pointerId); }
void Wheel(glm::vec2 delta) {
  if (g_wheel)
    g_wheel(delta);
  else
    Input::ReportScroll(delta);
}
void Key(KeyCode key, bool down) { Input::SetKey(key, down); }
void Text(std::string_view utf8) { Input::ReportText(std::string(utf8)); }

}  // namespace engine::InputFeed
