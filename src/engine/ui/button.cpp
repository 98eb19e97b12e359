#include "engine/ui/button.h"

#include <algorithm>

#include <glm/common.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace engine {

glm::vec4 ColorBlock::For(SelectionState state) const {
  glm::vec4 c = normalColor;
  switch (state) {
    case SelectionState::Normal:
      c = normalColor;
      break;
    case SelectionState::Highlighted:
      c = highlightedColor;
      break;
    case SelectionState::Pressed:
      c = pressedColor;
      break;
    case SelectionState::Selected:
      c = selectedColor;
      break;
    case SelectionState::Disabled:
      c = disabledColor;
      break;
  }
  return c * colorMultiplier;
}

Graphic* Selectable::TintTarget() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return sceneObject() ? sceneObject()->GetComponent<Graphic>() : nullptr;
}

void Selectable::ShowState(bool instant) {
  Graphic* g = TintTarget();
  if (!g) return;
  shown_ = currentSelectionState();
  glm::vec4 to = transition == Transition::ColorTint ? colors.For(shown_) : glm::vec4(1.0f);
  fadeFrom_ = g->tint();
  fadeTo_ = to;
  fadeTime_ = 0.0f;
  if (instant || colors.fadeDuration <= 0.0f) {
    fadeTime_ = colors.fadeDuration;
    g->SetTint(to);
  }
}

// Shown at the first late update: a target graphic named in a template is linked only once
// the whole tree is built.
void Selectable::OnEnable() { shown_ = kNotShown; }

// Once a frame, before the canvases are drawn: a state change starts a fade, a running fade
// moves on (a selectable on every list row costs one comparison when nothing changes).
void Selectable::OnLateUpdate() {
  if (currentSelectionState() != shown_) ShowState(shown_ == kNotShown);
  if (fadeTime_ >= colors.fadeDuration) return;
  Graphic* g = TintTarget();
  if (!g) return;
  fadeTime_ += Time::unscaledDeltaTime();
  float t = std::clamp(fadeTime_ / colors.fadeDuration, 0.0f, 1.0f);
  g->SetTint(glm::mix(fadeFrom_, fadeTo_, t));
}

bool Selectable::IsInteractable() const {
  return interactable_ && sceneObject() && CanvasGroup::InteractableAt(*sceneObject());
}

SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pressed_) return SelectionState::Pressed;
  if (selected_) return SelectionState::Selected;
  return inside_ ? SelectionState::Highlighted : SelectionState::Normal;
}

void Selectable::Select() {
  if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(sceneObject());
}

void Selectable::OnPointerDown(PointerEventData& data) {
  if (data.button != InputButton::Left || !IsInteractable()) return;
  pressed_ = true;
  if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(sceneObject(), &data);
}

void Selectable::OnPointerUp(PointerEventData& data) {
  if (data.button == InputButton::Left) pressed_ = false;
}

void Selectable::OnPointerEnter(PointerEventData&) { inside_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { inside_ = false; }
void Selectable::OnSelect(BaseEventData&) { selected_ = true; }
void Selectable::OnDeselect(BaseEventData&) { selected_ = false; }

void Selectable::OnDisable() {
  pressed_ = false;
  inside_ = false;
  // A disabled selectable gives the selection up, so it does not take keys unseen.
  if (EventSystem* es = EventSystem::current(); es && selected_ && es->currentSelectedGameObject() == sceneObject())
    es->SetSelectedGameObject(nullptr);
  selected_ = false;
}

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& data) {
  if (data.button != InputButton::Left) return;
  Press();
}

}  // namespace engine
