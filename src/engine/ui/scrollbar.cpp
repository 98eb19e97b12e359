/*
 * Turns a value and a size, both 0..1, into the anchors of a handle within its parent, and pointer
 * positions back into a value. Changes pass through Set or SetSize, which clamp, ignore repeats
 * and place the handle anew. A press decides through GrabHandle whether the handle is held or
 * jumps, and later drags reuse the grab offset it left.
 */
#include "engine/ui/scrollbar.h"

#include <algorithm>

#include "engine/core/rect.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"

namespace engine {

void Scrollbar::Set(float v, bool notify) {
  v = std::clamp(v, 0.0f, 1.0f);
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

void Scrollbar::SetSize(float s) {
  s = std::clamp(s, 0.0f, 1.0f);
  if (s == size_) return;
  size_ = s;
  UpdateVisuals();
}

void Scrollbar::SetDirection(Direction d) {
  direction_ = d;
  UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
  RectTransform* handle = handleRect.Get();
  if (!handle) return;
  const int a = axis();
  // Value 0.5 with size 0.2 spans 0.4..0.6, and value 1 ends exactly at 1. Reversed directions
  // mirror the span, so value 0 lies at 0.8..1.
  float start = value_ * (1.0f - size_);
  if (reversed()) start = 1.0f - start - size_;
  glm::vec2 min(0.0f), max(1.0f);
  min[a] = start;
  max[a] = start + size_;
  handle->SetAnchorMin(min);
  handle->SetAnchorMax(max);
}

void Scrollbar::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

// The handle's centre follows the pointer (less where on the handle it was taken), within
// the track that its length leaves free.
void Scrollbar::UpdateDrag(const PointerEventData& data) {
  RectTransform* handle = handleRect.Get();
  auto* track = handle ? dynamic_cast<RectTransform*>(handle->parent()) : nullptr;
  if (!track) return;
  glm::vec2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*track, data.position, data.pressEventCamera, local))
    return;
  const int a = axis();
  Rect r = track->rect();
  // On a track of 200 with size 0.2 the handle takes 40 and 160 stay free, so a centre at 100
  // gives (100 - 20) / 160 = 0.5. A handle filling the track has nowhere to go and would divide by
  // zero.
  float free = r.size()[a] * (1.0f - size_);
  if (free <= 0.0f) return;
  float centre = (local - grab_ - r.position())[a];
  float at = std::clamp((centre - r.size()[a] * size_ * 0.5f) / free, 0.0f, 1.0f);
  SetValue(reversed() ? 1.0f - at : at);
}

void Scrollbar::OnPointerDown(PointerEventData& data) {
  if (!MayDragHandle(*this, data)) return;
  Selectable::OnPointerDown(data);
  if (!GrabHandle(handleRect.Get(), data, grab_)) UpdateDrag(data);
}

void Scrollbar::OnDrag(PointerEventData& data) {
  if (MayDragHandle(*this, data)) UpdateDrag(data);
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& data) { data.useDragThreshold = false; }

}  // namespace engine
