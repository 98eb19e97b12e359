/*
 * Computes a rectangle's size and local position from its anchors, pivot, anchored position and
 * size delta. The setters change these kept values and call Reposition, which derives the rest and
 * passes the change down to child rectangles. In the other direction, OnChanged derives the
 * anchored position from a local position that was set directly. The placing_ flag separates the
 * two directions, so the class's own writes are not taken for outside moves.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

namespace engine {

namespace {
const RectTransform* AsRect(const Transform* t) { return dynamic_cast<const RectTransform*>(t); }
}  // namespace

Rect RectTransform::parentRect() const {
  if (const RectTransform* p = AsRect(parent())) return p->rect();
  return {};
}

glm::vec2 RectTransform::AnchorReference() const {
  Rect p = parentRect();
  glm::vec2 anchorPoint = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
  return p.position() + anchorPoint * p.size();
}

Rect RectTransform::rect() const { return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y}; }

// The size is set before the children are visited, because they read it through parentRect.
void RectTransform::Reposition() {
  Rect p = parentRect();
  size_ = (anchorMax_ - anchorMin_) * p.size() + sizeDelta_;
  NoteGeometryChanged();
  glm::vec2 at = AnchorReference() + anchoredPosition_;
  glm::vec3 lp = localPosition();
  if (lp.x != at.x || lp.y != at.y) {
    // Without the flag, OnChanged would recompute the anchored position from the value being
    // written.
    placing_ = true;
    SetLocalPosition({at.x, at.y, lp.z});
    placing_ = false;
  }
  // Runs even if the position stayed put, since the size may have changed.
  RepositionChildren();
}

void RectTransform::RepositionChildren() {
  for (Transform* child : children())
    if (auto* r = dynamic_cast<RectTransform*>(child)) r->Reposition();
}

void RectTransform::OnCreate() {
  knownParent_ = parent();
  Reposition();
}

void RectTransform::OnChanged() {
  if (placing_) return;
  // The parent differs before OnParentChanged has run only in a move that keeps the world
  // position; the flag tells that method so.
  if (parent() != knownParent_) movedToNewParent_ = true;
  // Someone moved the local (or world) position: the anchored position follows.
  glm::vec3 lp = localPosition();
  anchoredPosition_ = glm::vec2(lp.x, lp.y) - AnchorReference();
}

void RectTransform::OnParentChanged() {
  bool keepWorld = movedToNewParent_;
  movedToNewParent_ = false;
  knownParent_ = parent();
  if (!keepWorld) {
    // Local values kept: anchors, anchored position and size delta place us anew.
    Reposition();
    return;
  }
  // The rectangle stays where and as large as it was (the transform has kept the world
  // position): express its size against the new parent's anchors.
  Rect p = parentRect();
  // Inverse of the size formula in Reposition: a width of 100 under a parent 400 wide with anchors
  // 0 to 1 gives -300.
  sizeDelta_ = size_ - (anchorMax_ - anchorMin_) * p.size();
  glm::vec3 lp = localPosition();
  anchoredPosition_ = glm::vec2(lp.x, lp.y) - AnchorReference();
  RepositionChildren();
}

void RectTransform::SetAnchorMin(const glm::vec2& v) {
  anchorMin_ = v;
  Reposition();
}

void RectTransform::SetAnchorMax(const glm::vec2& v) {
  anchorMax_ = v;
  Reposition();
}

void RectTransform::SetPivot(const glm::vec2& v) {
  pivot_ = v;
  Reposition();
}

void RectTransform::SetAnchoredPosition(const glm::vec2& v) {
  anchoredPosition_ = v;
  Reposition();
}

glm::vec3 RectTransform::anchoredPosition3D() const {
  return {anchoredPosition_.x, anchoredPosition_.y, localPosition().z};
}

void RectTransform::SetAnchoredPosition3D(const glm::vec3& v) {
  anchoredPosition_ = {v.x, v.y};
  glm::vec3 lp = localPosition();
  // Only z is written here; Reposition then sets x and y from the anchored position and keeps this
  // z.
  placing_ = true;
  SetLocalPosition({lp.x, lp.y, v.z});
  placing_ = false;
  Reposition();
}

void RectTransform::SetSizeDelta(const glm::vec2& v) {
  sizeDelta_ = v;
  Reposition();
}

glm::vec2 RectTransform::offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }

glm::vec2 RectTransform::offsetMax() const { return anchoredPosition_ + sizeDelta_ * (glm::vec2(1.0f) - pivot_); }

// Moves the lower-left corner and leaves the upper-right one in place. With pivot 0.5, size delta
// 100 and anchored position 0, going from -50 to -70 gives size delta 120 and position -10, so
// offsetMax stays 50.
void RectTransform::SetOffsetMin(const glm::vec2& v) {
  glm::vec2 d = v - offsetMin();
  sizeDelta_ -= d;
  anchoredPosition_ += d * (glm::vec2(1.0f) - pivot_);
  Reposition();
}

void RectTransform::SetOffsetMax(const glm::vec2& v) {
  glm::vec2 d = v - offsetMax();
  sizeDelta_ += d;
  anchoredPosition_ += d * pivot_;
  Reposition();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  if (axis != 0 && axis != 1) return;
  Rect p = parentRect();
  float parentSize = axis == 0 ? p.width : p.height;
  // The anchors' span already supplies part of the size: 300 wanted, parent 400 and anchors 0.25
  // to 0.75 leave a delta of 100.
  sizeDelta_[axis] = size - parentSize * (anchorMax_[axis] - anchorMin_[axis]);
  Reposition();
}

std::array<glm::vec3, 4> RectTransform::GetLocalCorners() const {
  Rect r = rect();
  return {glm::vec3(r.x, r.y, 0), glm::vec3(r.x, r.yMax(), 0), glm::vec3(r.xMax(), r.yMax(), 0),
          glm::vec3(r.xMax(), r.y, 0)};
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const {
  auto corners = GetLocalCorners();
  glm::mat4 m = localToWorld();
  for (auto& c : corners) c = glm::vec3(m * glm::vec4(c, 1.0f));
  return corners;
}

// Takes the extremes of all four corners because rotation can make any of them the outermost: a
// 100 x 100 square turned by 45 degrees gives bounds about 141 wide.
Rect RectTransform::worldRect() const {
  auto c = GetWorldCorners();
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const auto& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine
