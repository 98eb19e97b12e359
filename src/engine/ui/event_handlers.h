#pragma once
// What the event system tells components under the pointer. A component takes part by
// deriving from the handler interfaces it cares about.
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/input.h"

namespace engine {

class Camera;
class Graphic;

struct RaycastResult {
  Ref<SceneObject> gameObject;
  Ref<Graphic> graphic;
  glm::vec3 worldPosition{0.0f};
  glm::vec2 screenPosition{0.0f};
  int depth = 0;  // draw order within the canvas: greater is in front
  bool valid() const { return static_cast<bool>(gameObject); }
};

// What every event carries. A handler that uses an event may say so (Use) for the next
// handler of the same event to see.
struct BaseEventData {
  virtual ~BaseEventData() = default;
  bool used = false;
  Ref<SceneObject> selectedObject;  // the event system's selection when the event was sent
  void Use() { used = true; }
};

struct PointerEventData : BaseEventData {
  int pointerId = 0;
  InputButton button = InputButton::Left;
  glm::vec2 position{0.0f};
  glm::vec2 delta{0.0f};  // since the pointer's previous event
  glm::vec2 pressPosition{0.0f};
  glm::vec2 scrollDelta{0.0f};
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Ref<SceneObject> pointerEnter;          // the object hit now
  Ref<SceneObject> pointerPress;          // the object that took the press (down or click handler)
  Ref<SceneObject> rawPointerPress;       // the object hit at the press
  Ref<SceneObject> pointerDrag;           // the object that takes drags
  std::vector<Ref<SceneObject>> hovered;  // the objects the pointer is inside, outermost first
  const Camera* pressEventCamera = nullptr;
  const Camera* enterEventCamera = nullptr;
  bool eligibleForClick = false;
  bool dragging = false;
  // Cleared by a drag handler that wants drags to begin at once (a slider's handle).
  bool useDragThreshold = true;
  int clickCount = 0;
  float clickTime = 0.0f;
  bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
};

struct IPointerEnterHandler {
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& data) = 0;
};
struct IPointerExitHandler {
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& data) = 0;
};
struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& data) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& data) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& data) = 0;
};
struct ISelectHandler {
  virtual ~ISelectHandler() = default;
  virtual void OnSelect(BaseEventData& data) = 0;
};
struct IDeselectHandler {
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect(BaseEventData& data) = 0;
};
// Sent to the selected object once a frame, before the pointer events of the frame.
struct IUpdateSelectedHandler {
  virtual ~IUpdateSelectedHandler() = default;
  virtual void OnUpdateSelected(BaseEventData& data) = 0;
};
// Sent at the press to the object that would take a drag, before any drag begins.
struct IInitializePotentialDragHandler {
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& data) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& data) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& data) = 0;
};
struct IDropHandler {
  virtual ~IDropHandler() = default;
  virtual void OnDrop(PointerEventData& data) = 0;
};
struct IScrollHandler {
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& data) = 0;
};

}  // namespace engine
