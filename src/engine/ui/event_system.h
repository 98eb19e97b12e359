#pragma once
// The event system: turns pointer input into calls on the UI under the pointer. A raycast
// finds the graphics (raycast targets) under the point, front first: canvases by draw order,
// then by place in the tree (later siblings and children lie in front). The front one's
// object, or the nearest ancestor with a handler, receives pointer down; release calls
// pointer up on the pressed object and a click when the release lands on the same handler.
// Dragging past the threshold begins a drag on the nearest drag handler; release ends it
// and drops on the target under the pointer.
//
// While the event system is disabled nothing is dispatched, and input that arrives in the
// meantime is dropped rather than replayed later.
#include <map>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/ui/event_handlers.h"

namespace engine {

enum class PointerPhase { Down = 0, Move = 1, Up = 2 };

class EventSystem : public Component {
 public:
  COVE_TYPE_NAME(EventSystem)

  // The first enabled event system (none while every one is disabled).
  static EventSystem* current();

  int pixelDragThreshold = 10;

  // Pointer input from the platform (or tests), dispatched at the input stage of the next
  // frame, in arrival order.
  static void QueuePointer(PointerPhase phase, glm::vec2 screenPosition, int pointerId = 0,
                           InputButton button = InputButton::Left);
  static void DropQueued();
  void ProcessQueued();

  // Dispatch now.
  void PointerDown(glm::vec2 screenPosition, int pointerId = 0, InputButton button = InputButton::Left);
  void PointerMove(glm::vec2 screenPosition, int pointerId = 0);
  void PointerUp(glm::vec2 screenPosition, int pointerId = 0);

  // Everything under the point, front first.
  std::vector<RaycastResult> RaycastAll(glm::vec2 screenPosition) const;
  // Whether the pointer (any pointer for -1) was over a UI object at its last event.
  bool IsPointerOverGameObject(int pointerId = -1) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  RaycastResult RaycastFront(glm::vec2 screenPosition) const;
  // Shared so a handler that disables us (dropping the pointers) leaves the data of the
  // dispatch in progress alive.
  std::shared_ptr<PointerEventData> Pointer(int pointerId);
  bool Holds(int pointerId, const std::shared_ptr<PointerEventData>& d) const;
  std::map<int, std::shared_ptr<PointerEventData>> pointers_;
};

}  // namespace engine
