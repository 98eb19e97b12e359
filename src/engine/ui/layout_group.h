#pragma once
// Layout groups: arrange the active children of their rectangle in a row (horizontal), a
// column (vertical) or a grid, inside the padding, `spacing` apart, the block of children
// placed by the child alignment. With "control child size" along an axis a row or column
// sizes its children to share the space along its axis and to fill it across; without, each
// child keeps its own size. A grid gives every child the cell size.
//
// Children are placed at the layout stage of the frame whenever something changed: the group
// was enabled (so disabling and enabling again lays it out anew), a setting changed, a child
// came or went, or its rectangle changed size. Children get top-left anchors.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/ui/text.h"

namespace engine {

class RectTransform;

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
 public:
  COVE_TYPE_NAME(LayoutGroup)
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  // The padding as (left, right, top, bottom), as templates write it.
  glm::vec4 paddingValues() const { return {padding.left, padding.right, padding.top, padding.bottom}; }
  void SetPaddingValues(const glm::vec4& v) {
    padding = {v.x, v.y, v.z, v.w};
    dirty_ = true;
  }
  // Marks the group for layout at the next layout stage.
  void SetLayoutDirty() { dirty_ = true; }
  // Places the children now.
  void Rebuild();
  // Lays out every enabled group that needs it (the UI's layout stage runs this).
  static void RebuildDirtyGroups();
  // The size the children take with the padding (what a content rectangle would need).
  glm::vec2 preferredSize() const { return preferred_; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  struct Slot {
    RectTransform* child;
    glm::vec2 size;
  };
  // Fills positions (top-left corners, in points from the padded area's top-left, y down)
  // and sizes for the children; returns the block's size.
  virtual glm::vec2 Arrange(std::vector<Slot>& slots, glm::vec2 area, std::vector<glm::vec2>& positions) = 0;

 private:
  bool NeedsLayout();

  bool dirty_ = true;
  int lastChildCount_ = -1;
  glm::vec2 lastSize_{-1.0f};
  glm::vec2 preferred_{0.0f};
  std::vector<Slot> slots_;  // reused from rebuild to rebuild
  std::vector<glm::vec2> positions_;
};

// A row (horizontal) or column (vertical) of children.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = false;
  bool childControlHeight = false;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
  glm::vec2 Arrange(std::vector<Slot>& slots, glm::vec2 area, std::vector<glm::vec2>& positions) override;

 private:
  bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  COVE_TYPE_NAME(HorizontalLayoutGroup)
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  COVE_TYPE_NAME(VerticalLayoutGroup)
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

class GridLayoutGroup : public LayoutGroup {
 public:
  COVE_TYPE_NAME(GridLayoutGroup)
  enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
  glm::vec2 cellSize{100.0f, 100.0f};
  glm::vec2 spacing{0.0f};
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

 protected:
  glm::vec2 Arrange(std::vector<Slot>& slots, glm::vec2 area, std::vector<glm::vec2>& positions) override;
};

template <class D>
void Describe(D& d, Of<LayoutGroup>) {
  d.template Base<Component>("Component")
      .template Property<&LayoutGroup::paddingValues, &LayoutGroup::SetPaddingValues>("padding")
      // Scripts set it through a check of its range (their binding).
      .TemplateOnly()
      .template Field<&LayoutGroup::childAlignment>("childAlignment")
      .template Method<&LayoutGroup::SetLayoutDirty>("SetLayoutDirty");
}

template <class D>
void Describe(D& d, Of<HorizontalOrVerticalLayoutGroup>) {
  d.template Base<LayoutGroup>("LayoutGroup")
      .template Field<&HorizontalOrVerticalLayoutGroup::spacing>("spacing")
      .template Field<&HorizontalOrVerticalLayoutGroup::childControlWidth>("childControlWidth")
      .template Field<&HorizontalOrVerticalLayoutGroup::childControlHeight>("childControlHeight");
}

template <class D>
void Describe(D& d, Of<HorizontalLayoutGroup>) {
  d.template Base<HorizontalOrVerticalLayoutGroup>("HorizontalOrVerticalLayoutGroup");
}

template <class D>
void Describe(D& d, Of<VerticalLayoutGroup>) {
  d.template Base<HorizontalOrVerticalLayoutGroup>("HorizontalOrVerticalLayoutGroup");
}

template <class D>
void Describe(D& d, Of<GridLayoutGroup>) {
  d.template Base<LayoutGroup>("LayoutGroup")
      .template Field<&GridLayoutGroup::cellSize>("cellSize")
      .template Field<&GridLayoutGroup::spacing>("spacing")
      // Scripts set it through a check of its range (their binding).
      .TemplateOnly()
      .template Field<&GridLayoutGroup::constraint>("constraint")
      .template Field<&GridLayoutGroup::constraintCount>("constraintCount");
}

}  // namespace engine
