#pragma once
// Sliders: a value between a minimum and a maximum (whole numbers only, if asked), shown by
// a fill rectangle stretched to the value and a handle placed at it, along the slider's
// direction. Pressing the left pointer on the slider's area sets the value under the pointer
// (on the handle, the handle keeps its offset to the pointer) and dragging moves it; drags
// begin at once, without the event system's threshold. Every change of the value tells the
// value-changed listeners, unless made "without notify".
#include <glm/vec2.hpp>

#include "engine/ui/button.h"

namespace engine {

class RectTransform;

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

// The rectangle axis a direction runs along (0 = x, 1 = y), and whether it runs against it:
// shared by sliders and scrollbars.
inline int DirectionAxis(SliderDirection d) {
  return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft ? 0 : 1;
}
inline bool DirectionReversed(SliderDirection d) {
  return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}

// Also shared by both: a pointer drags the control only while it is live and interactable,
// and only with the left button.
bool MayDragHandle(const Selectable& control, const PointerEventData& data);
// A press on the handle takes it where the pointer is: `grab` becomes that point's offset from
// the handle's centre, which dragging keeps (true). A press beside it gives a zero `grab` and
// false: the handle jumps to the pointer.
bool GrabHandle(const RectTransform* handle, const PointerEventData& data, glm::vec2& grab);

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  COVE_TYPE_NAME(Slider)

  float minValue() const { return minValue_; }
  void SetMinValue(float v);
  float maxValue() const { return maxValue_; }
  void SetMaxValue(float v);
  bool wholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool on);
  float value() const { return value_; }
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float normalizedValue() const;
  void SetNormalizedValue(float v);
  SliderDirection direction() const { return direction_; }
  void SetDirection(SliderDirection d);

  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  UiEvent<float> onValueChanged;

  // Places the fill and the handle for the value (after a change of the rectangles).
  void UpdateVisuals();

  void OnPointerDown(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnEnable() override;

 private:
  void Set(float v, bool notify);
  float Clamped(float v) const;
  int axis() const { return DirectionAxis(direction_); }
  bool reversed() const { return DirectionReversed(direction_); }
  void UpdateDrag(const PointerEventData& data);
  RectTransform* DragArea() const;

  float minValue_ = 0.0f;
  float maxValue_ = 1.0f;
  bool wholeNumbers_ = false;
  float value_ = 0.0f;
  SliderDirection direction_ = SliderDirection::LeftToRight;
  glm::vec2 offset_{0.0f};
};

// Limits load before the value (keys load in name order), so the value is not cut short.
template <class D>
void Describe(D& d, Of<Slider>) {
  d.template Base<Selectable>("Selectable")
      .template Property<&Slider::minValue, &Slider::SetMinValue>("minValue")
      .template Property<&Slider::maxValue, &Slider::SetMaxValue>("maxValue")
      .template Property<&Slider::wholeNumbers, &Slider::SetWholeNumbers>("wholeNumbers")
      .TemplateOnly()
      .template Property<&Slider::value, &Slider::SetValueWithoutNotify>("value")
      .ScriptOnly()
      .template Property<&Slider::value, &Slider::SetValue>("value")
      .template Property<&Slider::direction, &Slider::SetDirection>("direction")
      .template Reference<&Slider::fillRect>("fillRect")
      .template Reference<&Slider::handleRect>("handleRect")
      .ScriptOnly()
      .template Property<&Slider::normalizedValue, &Slider::SetNormalizedValue>("normalizedValue");
}

}  // namespace engine
