#pragma once
// What the event system tells components under the pointer. A component takes part by
// deriving from the handler interfaces it cares about.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"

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

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

struct PointerEventData {
  int pointerId = 0;
  InputButton button = InputButton::Left;
  glm::vec2 position{0.0f};
  glm::vec2 delta{0.0f};
  glm::vec2 pressPosition{0.0f};
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Ref<SceneObject> pointerEnter;     // the object hit now
  Ref<SceneObject> pointerPress;     // the object that took the press (down or click handler)
  Ref<SceneObject> rawPointerPress;  // the object hit at the press
  Ref<SceneObject> pointerDrag;      // the object that takes drags
  const Camera* pressEventCamera = nullptr;
  bool eligibleForClick = false;
  bool dragging = false;
  bool used = false;
  int clickCount = 0;
  float clickTime = 0.0f;
  void Use() { used = true; }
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

}  // namespace engine
