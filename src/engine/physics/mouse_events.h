#pragma once
// Mouse messages to colliders: at every frame's input stage the mouse position is cast
// through the cameras (front camera first, each against its culling mask) into the colliders,
// and the components of the object whose collider is hit first hear of it:
//   OnMouseEnter / OnMouseOver (every frame while there) / OnMouseExit,
//   OnMouseDown when the left button goes down over it, OnMouseDrag every frame while held,
//   OnMouseUp when it is released (wherever the mouse is), OnMouseUpAsButton when released
//   over the same collider.
// A component takes part by deriving from IMouseHandler. Handlers that throw are reported.
#include "engine/core/object.h"

namespace engine {

class Collider;

struct IMouseHandler {
  virtual ~IMouseHandler() = default;
  virtual void OnMouseEnter() {}
  virtual void OnMouseOver() {}
  virtual void OnMouseExit() {}
  virtual void OnMouseDown() {}
  virtual void OnMouseDrag() {}
  virtual void OnMouseUp() {}
  virtual void OnMouseUpAsButton() {}
};

namespace MouseEvents {
// Hooks the messages into the current engine's frame (once per engine); colliders call it.
void Install();
// A collider that goes away is forgotten as the one under the mouse or pressed.
void Forget(const Collider* collider);
// The collider under the mouse at the last input stage (null when none).
Collider* Hovered();
// Runs the step now (the input stage calls it).
void Step();
}  // namespace MouseEvents

}  // namespace engine
