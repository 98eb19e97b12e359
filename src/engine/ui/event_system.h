#pragma once
// The event system: turns pointer input into calls on the UI under the pointer. A raycast
// finds the graphics (raycast targets) under the point, front first: canvases by draw order,
// then by place in the tree (later siblings and children lie in front). Each event goes to
// the front object, or its nearest ancestor with a handler for it:
// - enter / exit as the pointer comes into and leaves objects (ancestors included);
// - down at the press (and the selection moves to what was pressed), up at the release on
//   the pressed object, and a click when the release lands on the same handler;
// - at the press, initialize-potential-drag on the object that would take a drag; once the
//   pointer has moved past the drag threshold, begin drag, then drag on every move; at the
//   release, drop on the handler under the pointer and end drag on the dragged object;
// - scroll for the wheel, and update-selected on the selected object once a frame.
// A cancelled pointer (the platform gave it up) ends its press and drag without a click or
// a drop. At most Input::kMaxTouches pointers are pressed at once; further presses are
// ignored until one lifts. A handler that throws is reported and the dispatch goes on.
//
// While the event system is disabled nothing is dispatched, and input that arrives in the
// meantime is dropped rather than replayed later.
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/core/input.h"
#include "engine/ui/event_handlers.h"

namespace engine {

class EventSystem : public Component {
 public:
  COVE_TYPE_NAME(EventSystem)

  // The first enabled event system (none while every one is disabled).
  static EventSystem* current();

  int pixelDragThreshold = 10;

  // Pointer input from the platform (or tests, or injected input), dispatched at the input
  // stage of the next frame, in arrival order. It also feeds the touches and the mouse of
  // Input, so the platform reports a pointer here once.
  static void QueuePointer(PointerPhase phase, glm::vec2 screenPosition, int pointerId = 0,
                           InputButton button = InputButton::Left);
  // The wheel (or a two-finger scroll) over the point; also Input's mouseScrollDelta.
  static void QueueScroll(glm::vec2 screenPosition, glm::vec2 delta, int pointerId = 0);
  static void DropQueued();
  void ProcessQueued();

  // Dispatch now.
  void PointerDown(glm::vec2 screenPosition, int pointerId = 0, InputButton button = InputButton::Left);
  void PointerMove(glm::vec2 screenPosition, int pointerId = 0);
  void PointerUp(glm::vec2 screenPosition, int pointerId = 0);
  void PointerCancel(glm::vec2 screenPosition, int pointerId = 0);
  void Scroll(glm::vec2 screenPosition, glm::vec2 delta, int pointerId = 0);
  void UpdateSelected();

  SceneObject* currentSelectedGameObject() const { return selected_.Get(); }
  // Sends deselect to the old selection and select to the new one (none: nothing selected).
  void SetSelectedGameObject(SceneObject* selected, BaseEventData* data = nullptr);

  // Everything under the point, front first.
  std::vector<RaycastResult> RaycastAll(glm::vec2 screenPosition) const;
  // Whether the pointer (any pointer for -1) was over a UI object at its last event.
  bool IsPointerOverGameObject(int pointerId = -1) const;
  // The data of a pointer the event system has seen (null otherwise).
  const PointerEventData* GetPointerData(int pointerId) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  RaycastResult RaycastFront(glm::vec2 screenPosition) const;
  // Shared so a handler that disables us (dropping the pointers) leaves the data of the
  // dispatch in progress alive.
  std::shared_ptr<PointerEventData> Pointer(int pointerId);
  bool Holds(int pointerId, const std::shared_ptr<PointerEventData>& d) const;
  // Moves the pointer to `position`; updates the raycast and sends exit / enter.
  bool Track(int pointerId, const std::shared_ptr<PointerEventData>& data, glm::vec2 position);
  void ExitAndEnter(PointerEventData& d, SceneObject* newEnter);
  void Release(int pointerId, glm::vec2 position, bool cancelled);

  std::map<int, std::shared_ptr<PointerEventData>> pointers_;
  std::set<int> pressed_;  // pointers held down now
  std::set<int> ignored_;  // pressed while every slot was taken
  Ref<SceneObject> selected_;
  bool selecting_ = false;
};

template <class D>
void Describe(D& d, Of<EventSystem>) {
  d.template Base<Component>("Component").template Field<&EventSystem::pixelDragThreshold>("pixelDragThreshold");
}

}  // namespace engine
