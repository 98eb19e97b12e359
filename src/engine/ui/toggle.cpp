/*
 * Keeps on/off state and makes the toggles of a group exclusive. Clicks and setters meet in Set,
 * which stores the value, lets the group turn the others off through their own Set, updates the
 * graphic and tells listeners last. Toggles join their group's list when enabled and leave it when
 * disabled.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

#include "engine/ui/graphic.h"

namespace engine {

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.Get()) old->UnregisterToggle(*this);
  group_ = group;
  // A disabled toggle only remembers the group; OnEnable registers it later.
  if (group && isActiveAndEnabled()) {
    group->RegisterToggle(*this);
    if (isOn_) group->NotifyToggleOn(*this);
  }
}

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  // The last toggle on in a group that must keep one stays on.
  ToggleGroup* g = group_.Get();
  // Does not hold while the group has allowSwitchOff raised, which is how NotifyToggleOn and
  // SetAllTogglesOff get past it.
  if (!on && g && isActiveAndEnabled() && !g->allowSwitchOff && g->AnyTogglesOn() && g->ActiveToggles().size() == 1)
    return;
  isOn_ = on;
  // Listeners of the other toggles run inside NotifyToggleOn and may destroy this one, so no
  // member is touched until the reference is checked.
  Ref<Toggle> self(this);
  if (on && g && isActiveAndEnabled()) g->NotifyToggleOn(*this, notify);
  if (!self) return;
  ShowGraphic();
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(PointerEventData& data) {
  if (data.button != InputButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = group_.Get()) {
    g->RegisterToggle(*this);
    if (isOn_) g->NotifyToggleOn(*this, false);
  }
  ShowGraphic();
}

void Toggle::OnDisable() {
  if (ToggleGroup* g = group_.Get()) g->UnregisterToggle(*this);
  Selectable::OnDisable();
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (const auto& t : toggles_)
    if (t && t->isOn()) out.push_back(t.Get());
  return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  bool keep = allowSwitchOff;
  allowSwitchOff = true;
  // Iterates over a copy, because callbacks may register or unregister toggles.
  auto toggles = toggles_;
  for (auto& t : toggles)
    if (Toggle* on = t.Get()) sendCallback ? on->SetIsOn(false) : on->SetIsOnWithoutNotify(false);
  allowSwitchOff = keep;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
  auto toggles = toggles_;
  bool keep = allowSwitchOff;
  allowSwitchOff = true;  // the others go off even where one must stay on: this one is
  for (auto& t : toggles)
    if (Toggle* other = t.Get(); other && other != &toggle)
      sendCallback ? other->SetIsOn(false) : other->SetIsOnWithoutNotify(false);
  allowSwitchOff = keep;
}

void ToggleGroup::RegisterToggle(Toggle& toggle) {
  // Drops entries whose toggle is gone, then adds this one only if absent, so registering twice is
  // harmless.
  std::erase_if(toggles_, [](const Ref<Toggle>& t) { return !t; });
  if (std::none_of(toggles_.begin(), toggles_.end(), [&](const Ref<Toggle>& t) { return t.Get() == &toggle; }))
    toggles_.emplace_back(&toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
  std::erase_if(toggles_, [&](const Ref<Toggle>& t) { return !t || t.Get() == &toggle; });
}

}  // namespace engine
