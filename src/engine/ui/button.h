#pragma once
// Selectables and buttons. A selectable is usable while it, its object and every canvas
// group above it are interactable; pressing it with the left pointer makes it the event
// system's selection. A button calls its click listeners when a press and release of the
// left pointer both land on it.
#include "engine/core/component.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Graphic;

enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  COVE_TYPE_NAME(Selectable)

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on) { interactable_ = on; }
  bool IsInteractable() const;
  bool isPressed() const { return pressed_; }
  bool isPointerInside() const { return inside_; }
  bool isSelected() const { return selected_; }
  // What the selectable shows (the renderer tints by it).
  SelectionState currentSelectionState() const;
  // Makes this the event system's selection.
  void Select();
  // The graphic tinted by the state (the image on the same object unless set).
  Ref<Graphic> targetGraphic;

  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;
  void OnPointerEnter(PointerEventData& data) override;
  void OnPointerExit(PointerEventData& data) override;
  void OnSelect(BaseEventData& data) override;
  void OnDeselect(BaseEventData& data) override;
  void OnDisable() override;

 private:
  bool interactable_ = true;
  bool pressed_ = false;
  bool inside_ = false;
  bool selected_ = false;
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
