#pragma once
// Toggles: selectables that are on or off. A click of the left pointer flips a usable toggle
// and tells its value-changed listeners; its graphic (a check mark) shows only while it is on.
// The toggles of one group are exclusive: one turned on turns the others off, and a group
// that does not allow switching off keeps one on (a click on the one that is on leaves it).
#include <vector>

#include "engine/ui/button.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  COVE_TYPE_NAME(Toggle)

  bool isOn() const { return isOn_; }
  // Tells the listeners when the value changes.
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  ToggleGroup* group() const { return group_.Get(); }
  void SetGroup(ToggleGroup* group);

  Ref<Graphic> graphic;  // shown while on
  UiEvent<bool> onValueChanged;

  void OnPointerClick(PointerEventData& data) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  template <class D>
  friend void Describe(D& d, Of<Toggle>);  // loads the group without registering twice
  void Set(bool on, bool notify);
  void ShowGraphic();
  bool isOn_ = false;
  Ref<ToggleGroup> group_;
};

class ToggleGroup : public Component {
 public:
  COVE_TYPE_NAME(ToggleGroup)

  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool sendCallback = true);
  // Turns every other toggle of the group off.
  void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);
  void RegisterToggle(Toggle& toggle);
  void UnregisterToggle(Toggle& toggle);

 private:
  std::vector<Ref<Toggle>> toggles_;
};

// Values load without telling listeners: nothing listens yet, and a copy is not a change. The
// group loads as it is, without registering the toggle twice.
template <class D>
void Describe(D& d, Of<Toggle>) {
  d.template Base<Selectable>("Selectable")
      .TemplateOnly()
      .template Property<&Toggle::isOn, &Toggle::SetIsOnWithoutNotify>("isOn")
      .ScriptOnly()
      .template Property<&Toggle::isOn, &Toggle::SetIsOn>("isOn")
      .template Reference<&Toggle::graphic>("graphic")
      .TemplateOnly()
      .template Reference<&Toggle::group_>("group");
}

template <class D>
void Describe(D& d, Of<ToggleGroup>) {
  d.template Base<Component>("Component").template Field<&ToggleGroup::allowSwitchOff>("allowSwitchOff");
}

}  // namespace engine
