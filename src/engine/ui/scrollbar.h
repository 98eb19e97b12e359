#pragma once
// Scrollbars: a handle sliding in its parent's rectangle, its length the visible share
// (`size`, 0..1) and its place the scroll position (`value`, 0..1). Dragging the handle, or
// pressing the track (the handle jumps there), changes the value and tells the listeners; a
// scroll view given the bar keeps it in step with its content and follows it.
#include <glm/vec2.hpp>

#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_event.h"

namespace engine {

class RectTransform;

class Scrollbar : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  COVE_TYPE_NAME(Scrollbar)

  using Direction = SliderDirection;

  float value() const { return value_; }
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float size() const { return size_; }
  void SetSize(float s);
  Direction direction() const { return direction_; }
  void SetDirection(Direction d);

  Ref<RectTransform> handleRect;
  UiEvent<float> onValueChanged;

  // Places the handle for the value and size.
  void UpdateVisuals();

  void OnPointerDown(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnEnable() override;

 private:
  void Set(float v, bool notify);
  int axis() const { return DirectionAxis(direction_); }
  bool reversed() const { return DirectionReversed(direction_); }
  void UpdateDrag(const PointerEventData& data);

  float value_ = 0.0f;
  float size_ = 0.2f;
  Direction direction_ = Direction::LeftToRight;
  glm::vec2 grab_{0.0f};  // where on the handle the pointer took it, from its centre
};

template <class D>
void Describe(D& d, Of<Scrollbar>) {
  d.template Base<Selectable>("Selectable")
      .template Property<&Scrollbar::direction, &Scrollbar::SetDirection>("direction")
      .template Property<&Scrollbar::size, &Scrollbar::SetSize>("size")
      .TemplateOnly()
      .template Property<&Scrollbar::value, &Scrollbar::SetValueWithoutNotify>("value")
      .template Reference<&Scrollbar::handleRect>("handleRect");
}

}  // namespace engine
