#include "engine/ui/button.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"

namespace engine {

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
