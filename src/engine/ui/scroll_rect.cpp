/*
 * Scrolls a content rectangle inside a view by drag, wheel, scrollbar or normalized position.
 * UpdateBounds expresses both rectangles in the view's local space, and CalculateOffset derives
 * from them the correction that brings the content back to the view's edges. Drag and wheel events
 * move the content directly; OnLateUpdate then applies spring and inertia, reports movement and
 * updates the scrollbars. It measures drag speed against prevPosition_, which NotifyIfMoved
 * overwrites, so that order matters.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/rect_transform_utility.h"

namespace engine {

namespace {

// Dragging past an edge by `over` moves the content less and less, never more than the view.
float RubberDelta(float over, float viewSize) {
  if (viewSize <= 0.0f) return 0.0f;
  // Approaches viewSize as `over` grows: 100 past the edge of a 200 view gives about 43.
  return (1.0f - 1.0f / (std::fabs(over) * 0.55f / viewSize + 1.0f)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards `target`, as animation tools ease.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  // Approximates e^-x without calling exp. From 0 towards 100 at rest, with smoothTime 0.1 and dt
  // 0.02, x is 0.4, this factor about 0.67 and the first step lands near 6.2.
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (speed + omega * change) * dt;
  speed = (speed - omega * temp) * exp;
  float out = target + (change + temp) * exp;
  if ((target - current > 0.0f) == (out > target)) {  // no overshoot
    out = target;
    speed = dt > 0 ? (out - target) / dt : 0.0f;
  }
  return out;
}

float UnscaledDelta() {
  // Without an engine the delta is 0, and OnLateUpdate then skips its spring, inertia and velocity
  // steps.
  Engine* e = Engine::Current();
  return e ? e->time().unscaledDeltaTime : 0.0f;
}

}  // namespace

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.Get()) return v;
  return sceneObject() ? dynamic_cast<RectTransform*>(sceneObject()->transform()) : nullptr;
}

bool ScrollRect::Usable(const PointerEventData& data) const {
  return data.button == InputButton::Left && isActiveAndEnabled() && content && viewRect();
}

void ScrollRect::UpdateBounds(Bounds& view, Bounds& cb) const {
  view = cb = Bounds{};
  RectTransform* v = viewRect();
  RectTransform* c = content.Get();
  if (!v) return;
  Rect vr = v->rect();
  view = {vr.position(), vr.position() + vr.size()};
  if (!c) return;
  // Taking the extremes of all four transformed corners gives an axis-aligned box even when the
  // content is scaled or rotated against the view.
  glm::mat4 toView = v->worldToLocal() * c->localToWorld();
  glm::vec2 lo(INFINITY), hi(-INFINITY);
  for (const glm::vec3& corner : c->GetLocalCorners()) {
    glm::vec3 p(toView * glm::vec4(corner, 1.0f));
    lo = glm::min(lo, glm::vec2(p));
    hi = glm::max(hi, glm::vec2(p));
  }
  cb = {lo, hi};
  // Content smaller than the view is treated as filling it, grown about its pivot, so it
  // neither scrolls nor springs.
  glm::vec2 excess = view.size() - cb.size();
  // Content 60 high in a view of 100 with pivot y 1 gets all 40 added below, so its top edge stays
  // where it is.
  glm::vec2 pivot = c->pivot();
  for (int a = 0; a < 2; ++a) {
    if (excess[a] <= 0.0f) continue;
    cb.min[a] -= excess[a] * pivot[a];
    cb.max[a] += excess[a] * (1.0f - pivot[a]);
  }
}

glm::vec2 ScrollRect::CalculateOffset(glm::vec2 delta) const {
  // `delta` is a trial move, so callers can test a position before writing it. If content spans
  // -150 to 50 vertically in a view from 0 to 100, the result is +50, which brings its top to 100.
  glm::vec2 offset(0.0f);
  if (movementType == MovementType::Unrestricted) return offset;
  Bounds view, cb;
  UpdateBounds(view, cb);
  glm::vec2 lo = cb.min, hi = cb.max;
  const bool axes[2] = {horizontal, vertical};
  for (int a = 0; a < 2; ++a) {
    if (!axes[a]) continue;
    lo[a] += delta[a];
    hi[a] += delta[a];
    // Horizontally the content's left edge leads, vertically its top edge.
    if (a == 0) {
      if (lo.x > view.min.x)
        offset.x = view.min.x - lo.x;
      else if (hi.x < view.max.x)
        offset.x = view.max.x - hi.x;
    } else {
      if (hi.y < view.max.y)
        offset.y = view.max.y - hi.y;
      else if (lo.y > view.min.y)
        offset.y = view.min.y - lo.y;
    }
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(glm::vec2 position) {
  RectTransform* c = content.Get();
  if (!c) return;
  glm::vec2 now = c->anchoredPosition();
  if (!horizontal) position.x = now.x;
  if (!vertical) position.y = now.y;
  if (position != now) c->SetAnchoredPosition(position);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
  if (data.button == InputButton::Left) velocity_ = glm::vec2(0.0f);
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
  if (!Usable(data)) return;
  glm::vec2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*viewRect(), data.position, data.pressEventCamera,
                                                                local))
    return;
  // OnDrag works from these two starting values rather than from the previous event, so edge
  // resistance doesn't build up from one event to the next.
  pointerStartLocal_ = local;
  contentStart_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
  if (!dragging_ || !Usable(data)) return;
  glm::vec2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*viewRect(), data.position, data.pressEventCamera,
                                                                local))
    return;
  glm::vec2 position = contentStart_ + (local - pointerStartLocal_);
  glm::vec2 offset = CalculateOffset(position - content->anchoredPosition());
  // This puts the content fully back at the edge; Elastic then gives part of the overshoot back.
  // An offset of -100 in a 200 view leaves it about 43 past the edge.
  position += offset;
  if (movementType == MovementType::Elastic) {
    Bounds view, cb;
    UpdateBounds(view, cb);
    for (int a = 0; a < 2; ++a)
      if (offset[a] != 0.0f) position[a] -= RubberDelta(offset[a], view.size()[a]);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
  // velocity_ is left as the drag built it, and OnLateUpdate carries the movement on from there
  // when inertia is set.
  if (data.button == InputButton::Left) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& data) {
  if (!isActiveAndEnabled() || !content) return;
  glm::vec2 delta = data.scrollDelta;
  delta.y = -delta.y;  // a wheel turned down (positive) shows what lies further down
  if (vertical && !horizontal) {
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0.0f;
  }
  if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0.0f;
  }
  glm::vec2 position = content->anchoredPosition() + delta * scrollSensitivity;
  // Elastic content may pass the edge here; OnLateUpdate springs it back.
  if (movementType == MovementType::Clamped) position += CalculateOffset(position - content->anchoredPosition());
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnLateUpdate() {
  RectTransform* c = content.Get();
  if (!c) return;
  float dt = UnscaledDelta();
  glm::vec2 offset = CalculateOffset(glm::vec2(0.0f));
  if (!dragging_ && dt > 0.0f && (offset != glm::vec2(0.0f) || velocity_ != glm::vec2(0.0f))) {
    glm::vec2 position = c->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
      if (movementType == MovementType::Elastic && offset[a] != 0.0f) {
        float speed = velocity_[a];
        position[a] = SmoothDamp(position[a], position[a] + offset[a], speed, elasticity, dt);
        velocity_[a] = std::fabs(speed) < 1.0f ? 0.0f : speed;
      } else if (inertia) {
        // The rate is the share of speed kept per second, independent of frame rate: at 0.1, a
        // speed of 1000 falls to 100 after one second.
        velocity_[a] *= std::pow(decelerationRate, dt);
        if (std::fabs(velocity_[a]) < 1.0f) velocity_[a] = 0.0f;
        position[a] += velocity_[a] * dt;
      } else {
        velocity_[a] = 0.0f;
      }
    }
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
    SetContentAnchoredPosition(position);
  }
  if (dragging_ && inertia && dt > 0.0f) {
    // Blends the measured speed in gradually, so one uneven frame doesn't decide the glide after
    // release: a dt of 0.02 counts for 20%, and 0.1 or more replaces the old value.
    glm::vec2 moved = (c->anchoredPosition() - prevPosition_) / dt;
    velocity_ = velocity_ + (moved - velocity_) * std::min(1.0f, dt * 10.0f);
  }
  NotifyIfMoved();
  UpdateScrollbars();
}

void ScrollRect::UpdateScrollbars() {
  Bounds view, cb;
  UpdateBounds(view, cb);
  const Ref<Scrollbar>* bars[2] = {&horizontalScrollbar, &verticalScrollbar};
  for (int a = 0; a < 2; ++a) {
    Scrollbar* bar = bars[a]->Get();
    if (!bar) continue;
    // Remembering the bar keeps the listener from being added again on each update.
    if (listenedBar_[a].Get() != bar) {
      // Linked from a template after the tree was built, or set by a script: follow it from now.
      listenedBar_[a] = bar;
      Ref<ScrollRect> self(this);
      bar->onValueChanged.AddListener([self, a](float v) {
        if (self) self->SetNormalizedAlong(v, a);
      });
    }
    float contentSize = cb.size()[a];
    bar->SetSize(contentSize > 0.0f ? std::clamp(view.size()[a] / contentSize, 0.0f, 1.0f) : 1.0f);
    // Set without notifying, or the bar's listener would treat this update as a request to scroll.
    bar->SetValueWithoutNotify(NormalizedAlong(a));
  }
}

void ScrollRect::NotifyIfMoved() {
  RectTransform* c = content.Get();
  if (!c) return;
  Bounds view, cb;
  UpdateBounds(view, cb);
  glm::vec2 position = c->anchoredPosition();
  if (view == prevView_ && cb == prevContent_ && position == prevPosition_) return;
  prevView_ = view;
  prevContent_ = cb;
  prevPosition_ = position;
  onValueChanged.Invoke(normalizedPosition());
}

float ScrollRect::NormalizedAlong(int axis) const {
  Bounds view, cb;
  UpdateBounds(view, cb);
  float hidden = cb.size()[axis] - view.size()[axis];
  if (hidden <= 0.0f) return view.min[axis] > cb.min[axis] ? 1.0f : 0.0f;
  // Content from -300 to 100 in a view from 0 to 100 hides 300 and gives 1, the top end
  // vertically; aligned lower edges give 0.
  return (view.min[axis] - cb.min[axis]) / hidden;
}

void ScrollRect::SetNormalizedAlong(float value, int axis) {
  RectTransform* c = content.Get();
  if (!c) return;
  Bounds view, cb;
  UpdateBounds(view, cb);
  float hidden = cb.size()[axis] - view.size()[axis];
  float wantMin = view.min[axis] - value * hidden;
  float move = wantMin - cb.min[axis];
  // Tiny differences are ignored, so they don't cancel a glide; a real move does, or inertia would
  // carry the content off the requested position.
  if (std::fabs(move) > 0.01f) {
    glm::vec2 p = c->anchoredPosition();
    p[axis] += move;
    c->SetAnchoredPosition(p);
    velocity_[axis] = 0.0f;
  }
}

void ScrollRect::SetNormalizedPosition(glm::vec2 v) {
  // The second call measures the bounds afresh, after the first has moved the content.
  SetNormalizedAlong(v.x, 0);
  SetNormalizedAlong(v.y, 1);
}

void ScrollRect::OnEnable() {
  Bounds view, cb;
  UpdateBounds(view, cb);
  // Taking the current state as the baseline keeps enabling alone from raising onValueChanged at
  // the next late update.
  prevView_ = view;
  prevContent_ = cb;
  prevPosition_ = content ? content->anchoredPosition() : glm::vec2(0.0f);
}

void ScrollRect::OnDisable() {
  // A drag cut off by disabling doesn't resume: OnDrag ignores events until OnBeginDrag has run
  // again.
  dragging_ = false;
  velocity_ = glm::vec2(0.0f);
}

}  // namespace engine
