#pragma once
// Selectables and buttons. A selectable is usable while it, its object and every canvas
// group above it are interactable; pressing it with the left pointer makes it the event
// system's selection. Its state (normal, highlighted under the pointer, pressed, selected,
// disabled) tints its target graphic with the state's colour, fading over `fadeDuration` of
// unscaled time. A button calls its click listeners when a press and release of the left
// pointer both land on it.
#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Graphic;

enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

// The colours of a selectable's states; the target graphic is multiplied by the state's.
struct ColorBlock {
  glm::vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  glm::vec4 pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
  glm::vec4 selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
  glm::vec4 disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
  float colorMultiplier = 1.0f;
  float fadeDuration = 0.1f;

  glm::vec4 For(SelectionState state) const;
};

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
  enum class Transition { None = 0, ColorTint = 1 };
  Transition transition = Transition::ColorTint;
  ColorBlock colors;

  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;
  void OnPointerEnter(PointerEventData& data) override;
  void OnPointerExit(PointerEventData& data) override;
  void OnSelect(BaseEventData& data) override;
  void OnDeselect(BaseEventData& data) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLateUpdate() override;

 private:
  Graphic* TintTarget() const;
  // Shows the state's colour: at once, or as a fade from the colour shown now.
  void ShowState(bool instant);

  bool interactable_ = true;
  bool pressed_ = false;
  bool inside_ = false;
  bool selected_ = false;
  static constexpr SelectionState kNotShown = static_cast<SelectionState>(-1);
  SelectionState shown_ = kNotShown;
  glm::vec4 fadeFrom_{1.0f}, fadeTo_{1.0f};
  float fadeTime_ = 0.0f;  // into the fade; >= fadeDuration once it is done
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  COVE_TYPE_NAME(Button)

  UiEvent<> onClick;

  void OnPointerClick(PointerEventData& data) override;
  // Calls the listeners as a click would (when active and interactable).
  void Press();
};

// Selectables share the usable flag and the tinted graphic.
template <class D>
void Describe(D& d, Of<Selectable>) {
  d.template Base<Component>("Component")
      .template Property<&Selectable::interactable, &Selectable::SetInteractable>("interactable")
      .template Reference<&Selectable::targetGraphic>("targetGraphic")
      .template Field<&Selectable::transition>("transition")
      .TemplateOnly()
      .template Field<&Selectable::colors>("colors");
}

template <class D>
void Describe(D& d, Of<Button>) {
  d.template Base<Selectable>("Selectable");
}

}  // namespace engine
