/*
 * Keeps a value inside its limits, shows it through the anchors of a fill and a handle, and turns
 * pointer positions into new values. Value changes go through Clamped and Set, so rounding,
 * drawing and notification happen in one place. A drag runs from a point in the drag area to a
 * normalized position and then to a value. The two handle functions at file level serve scrollbars
 * as well.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"

namespace engine {

void Slider::SetMinValue(float v) {
  minValue_ = v;
  // Set returns early if the value still fits, yet its place between the limits has moved, so the
  // visuals are refreshed separately: 5 in 0..10 sits at 0.5, but in 4..10 at one sixth.
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
  maxValue_ = v;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool on) {
  wholeNumbers_ = on;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetDirection(SliderDirection d) {
  direction_ = d;
  UpdateVisuals();
}

float Slider::Clamped(float v) const {
  // The limits may be given in reverse, while std::clamp requires them in order. NaN would pass
  // through the clamp, so it is turned into the lower limit first.
  float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  return wholeNumbers_ ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
  float next = Clamped(v);
  if (next == value_) return;
  value_ = next;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
  // Equal limits would divide by zero. Reversed limits work: from 10 to 0, the value 7 gives -3 /
  // -10 = 0.3.
  if (minValue_ == maxValue_) return 0.0f;
  return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float v) { SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(v, 0.0f, 1.0f)); }

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  int a = axis();
  if (RectTransform* fill = fillRect.Get()) {
    glm::vec2 lo = fill->anchorMin(), hi = fill->anchorMax();
    // At 0.3 the fill spans 0..0.3, or 0.7..1 when reversed. Anchors across the direction are read
    // and written back unchanged.
    lo[a] = reversed() ? 1.0f - n : 0.0f;
    hi[a] = reversed() ? 1.0f : n;
    fill->SetAnchorMin(lo);
    fill->SetAnchorMax(hi);
  }
  if (RectTransform* handle = handleRect.Get()) {
    glm::vec2 lo = handle->anchorMin(), hi = handle->anchorMax();
    // Both anchors meet in one point, so the handle is placed along the axis but not stretched.
    lo[a] = hi[a] = reversed() ? 1.0f - n : n;
    handle->SetAnchorMin(lo);
    handle->SetAnchorMax(hi);
  }
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

// The rectangle the pointer moves along: the handle's parent (else the fill's).
RectTransform* Slider::DragArea() const {
  Transform* t = handleRect ? handleRect->parent() : fillRect ? fillRect->parent() : nullptr;
  return dynamic_cast<RectTransform*>(t);
}

bool MayDragHandle(const Selectable& control, const PointerEventData& data) {
  return control.isActiveAndEnabled() && control.IsInteractable() && data.button == InputButton::Left;
}

bool GrabHandle(const RectTransform* handle, const PointerEventData& data, glm::vec2& grab) {
  // Cleared first, so a press beside the handle, or one whose local point can't be found, leaves
  // no offset from an earlier grab.
  grab = glm::vec2(0.0f);
  if (!handle || !RectTransformUtility::RectangleContainsScreenPoint(*handle, data.position, data.pressEventCamera))
    return false;
  glm::vec2 onHandle;
  if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, data.position, data.pressEventCamera, onHandle))
    grab = onHandle - handle->rect().center();
  return true;
}

void Slider::UpdateDrag(const PointerEventData& data) {
  RectTransform* area = DragArea();
  if (!area) return;
  glm::vec2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, data.position, data.pressEventCamera, local))
    return;
  Rect r = area->rect();
  float size = r.size()[axis()];
  if (size <= 0.0f) return;
  // Without taking off the grab offset the handle's centre would jump to the pointer. On an area
  // 200 wide, a pointer at 110 that took the handle 10 right of its centre gives 0.5.
  float at = (local - offset_ - r.position())[axis()] / size;
  at = std::clamp(at, 0.0f, 1.0f);
  SetNormalizedValue(reversed() ? 1.0f - at : at);
}

void Slider::OnPointerDown(PointerEventData& data) {
  if (!MayDragHandle(*this, data)) return;
  Selectable::OnPointerDown(data);
  // Holding the handle leaves the value alone until the pointer drags; only a press beside it sets
  // the value at once.
  if (!GrabHandle(handleRect.Get(), data, offset_)) UpdateDrag(data);
}

void Slider::OnDrag(PointerEventData& data) {
  if (MayDragHandle(*this, data)) UpdateDrag(data);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) { data.useDragThreshold = false; }

}  // namespace engine
