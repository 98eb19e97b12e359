#include "engine/ui/button.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"

namespace engine {

bool Selectable::IsInteractable() const {
  return interactable_ && sceneObject() && CanvasGroup::InteractableAt(*sceneObject());
}

void Selectable::OnPointerDown(PointerEventData& data) {
  if (data.button == InputButton::Left && IsInteractable()) pressed_ = true;
}

void Selectable::OnPointerUp(PointerEventData& data) {
  if (data.button == InputButton::Left) pressed_ = false;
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
