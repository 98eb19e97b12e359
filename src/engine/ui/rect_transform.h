#pragma once
// Rectangle transforms: the transform of UI objects. The rectangle is placed against the
// parent's rectangle by anchors (fractions of the parent's size), a pivot (fraction of its
// own size) and an anchored position (the pivot's offset from the anchor reference point);
// its size is the anchors' span plus the size delta. Offsets are the corners' distances from
// their anchors (offsetMin: lower-left, offsetMax: upper-right).
//
// The anchored position and the size delta are what the rectangle keeps: when the parent's
// rectangle changes, the local position and size follow at once (children too). Moving the
// local position (or the world position) moves the anchored position with it.
#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/rect.h"
#include "engine/core/transform.h"

namespace engine {

class RectTransform : public Transform {
 public:
  COVE_TYPE_NAME(RectTransform)

  const glm::vec2& anchorMin() const { return anchorMin_; }
  void SetAnchorMin(const glm::vec2& v);
  const glm::vec2& anchorMax() const { return anchorMax_; }
  void SetAnchorMax(const glm::vec2& v);
  const glm::vec2& pivot() const { return pivot_; }
  // Keeps the anchored position, so the rectangle moves around its new pivot.
  void SetPivot(const glm::vec2& v);
  const glm::vec2& anchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(const glm::vec2& v);
  glm::vec3 anchoredPosition3D() const;
  void SetAnchoredPosition3D(const glm::vec3& v);
  const glm::vec2& sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(const glm::vec2& v);

  glm::vec2 offsetMin() const;
  void SetOffsetMin(const glm::vec2& v);
  glm::vec2 offsetMax() const;
  void SetOffsetMax(const glm::vec2& v);

  // Axis 0 = horizontal, 1 = vertical: makes the rectangle that size along the axis.
  void SetSizeWithCurrentAnchors(int axis, float size);

  // The rectangle in local space (its lower-left corner relative to the pivot, and size).
  Rect rect() const;
  // Corners in world space: lower-left, upper-left, upper-right, lower-right.
  std::array<glm::vec3, 4> GetWorldCorners() const;
  std::array<glm::vec3, 4> GetLocalCorners() const;
  // The axis-aligned bounds of the world corners in the x-y plane.
  Rect worldRect() const;

  // The parent's rectangle (zero when the parent is not a rectangle transform).
  Rect parentRect() const;

 protected:
  void OnCreate() override;
  void OnChanged() override;
  void OnParentChanged() override;

 private:
  // The point the anchored position is measured from, in the parent's local space.
  glm::vec2 AnchorReference() const;
  // Places the local position and size from the kept values; then the children.
  void Reposition();
  void RepositionChildren();

  glm::vec2 anchorMin_{0.5f, 0.5f};
  glm::vec2 anchorMax_{0.5f, 0.5f};
  glm::vec2 pivot_{0.5f, 0.5f};
  glm::vec2 anchoredPosition_{0.0f};
  glm::vec2 sizeDelta_{100.0f, 100.0f};
  glm::vec2 size_{100.0f, 100.0f};  // the rectangle's current size
  bool placing_ = false;            // our own writes of the local position
  // A re-parent that keeps the world position moves us before it reports the new parent;
  // one that keeps the local values does not. That tells the two apart.
  const Transform* knownParent_ = nullptr;
  bool movedToNewParent_ = false;
};

// Anchors and pivot load before the size and anchored position (which they keep).
template <class D>
void Describe(D& d, Of<RectTransform>) {
  d.template Base<Transform>("Transform")
      .template Property<&RectTransform::anchorMin, &RectTransform::SetAnchorMin>("anchorMin")
      .template Property<&RectTransform::anchorMax, &RectTransform::SetAnchorMax>("anchorMax")
      .template Property<&RectTransform::pivot, &RectTransform::SetPivot>("pivot")
      .template Property<&RectTransform::sizeDelta, &RectTransform::SetSizeDelta>("sizeDelta")
      .template Property<&RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition>("anchoredPosition")
      // Views of the values above: a copy takes those.
      .ScriptOnly()
      .template Property<&RectTransform::anchoredPosition3D, &RectTransform::SetAnchoredPosition3D>(
          "anchoredPosition3D")
      .ScriptOnly()
      .template Property<&RectTransform::offsetMin, &RectTransform::SetOffsetMin>("offsetMin")
      .ScriptOnly()
      .template Property<&RectTransform::offsetMax, &RectTransform::SetOffsetMax>("offsetMax")
      .template Method<&RectTransform::SetSizeWithCurrentAnchors>("SetSizeWithCurrentAnchors");
}

}  // namespace engine
