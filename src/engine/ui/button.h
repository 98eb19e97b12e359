#pragma once
// Selectables and buttons. A selectable is usable while it, its object and every canvas
// group above it are interactable; a button calls its click listeners when a press and
// release of the left pointer both land on it.
#include "engine/core/component.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Graphic;

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  COVE_TYPE_NAME(Selectable)

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on) { interactable_ = on; }
  bool IsInteractable() const;
  bool isPressed() const { return pressed_; }
  // The graphic tinted by the state (the image on the same object unless set).
  Ref<Graphic> targetGraphic;

  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;
  void OnDisable() override { pressed_ = false; }

 private:
  bool interactable_ = true;
  bool pressed_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  COVE_TYPE_NAME(Button)

  UiEvent<> onClick;

  void OnPointerClick(PointerEventData& data) override;
  // Calls the listeners as a click would (when active and interactable).
  void Press();
};

}  // namespace engine
