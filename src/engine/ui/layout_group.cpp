/*
 * Lays out the children of UI rectangles in rows, columns or grids. Enabled groups register
 * themselves in one shared list, which RebuildDirtyGroups walks, rebuilding those whose settings,
 * child count or size changed. Rebuild gathers the active rectangle children into slots and hands
 * them to the subclass's Arrange, which may change their sizes and fills in their positions. It
 * then aligns the resulting block inside the padding and writes anchors, sizes and positions back
 * to the children.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

std::vector<LayoutGroup*>& Enabled() {
  static std::vector<LayoutGroup*> groups;
  return groups;
}

// Where along an axis the block goes: 0 start, 0.5 middle, 1 end.
glm::vec2 AlignmentOf(TextAnchor a) {
  // The value is read as a cell of a three-column table: 5 is column 2, row 1, which gives (1,
  // 0.5).
  const int i = static_cast<int>(a);
  return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

}  // namespace

void LayoutGroup::OnEnable() {
  dirty_ = true;
  Enabled().push_back(this);
}

void LayoutGroup::OnDisable() { std::erase(Enabled(), this); }

// Child count and size are compared with those of the last rebuild, so these changes need no call
// to SetLayoutDirty.
bool LayoutGroup::NeedsLayout() {
  auto* rect = dynamic_cast<RectTransform*>(transform());
  if (!rect) return false;
  const glm::vec2 size = rect->rect().size();
  return dirty_ || transform()->childCount() != lastChildCount_ || size != lastSize_;
}

void LayoutGroup::RebuildDirtyGroups() {
  auto& groups = Enabled();
  // Indexing with the size read on each pass keeps the loop valid if the vector grows during a
  // rebuild.
  for (size_t i = 0; i < groups.size(); ++i)
    if (groups[i]->NeedsLayout()) groups[i]->Rebuild();
}

void LayoutGroup::Rebuild() {
  auto* rect = dynamic_cast<RectTransform*>(transform());
  dirty_ = false;
  if (!rect) return;
  const glm::vec2 size = rect->rect().size();
  lastSize_ = size;
  lastChildCount_ = transform()->childCount();
  slots_.clear();
  for (Transform* t : transform()->children()) {
    auto* child = dynamic_cast<RectTransform*>(t);
    if (!child || !t->sceneObject()->activeSelf()) continue;
    slots_.push_back({child, child->rect().size()});
  }
  // Padding wider than the rectangle leaves an area of 0, not a negative one: width 100 with 60 on
  // both sides gives 0.
  const glm::vec2 area(std::max(0.0f, size.x - padding.left - padding.right),
                       std::max(0.0f, size.y - padding.top - padding.bottom));
  // Arrange writes positions by index, so the vector must have one entry per slot beforehand.
  positions_.assign(slots_.size(), glm::vec2(0.0f));
  const glm::vec2 block = Arrange(slots_, area, positions_);
  preferred_ = block + glm::vec2(padding.left + padding.right, padding.top + padding.bottom);
  const glm::vec2 align = AlignmentOf(childAlignment);
  // Negative when the block is larger than the area: a block of 140 in an area of 100, centred,
  // starts at -20 and overhangs both sides equally.
  const glm::vec2 offset((area.x - block.x) * align.x, (area.y - block.y) * align.y);
  for (size_t i = 0; i < slots_.size(); ++i) {
    RectTransform* c = slots_[i].child;
    const glm::vec2 s = slots_[i].size;
    const glm::vec2 topLeft = glm::vec2(padding.left, padding.top) + offset + positions_[i];
    // Each setter repositions the child's whole subtree, so unchanged values are not written. Once
    // both anchors coincide, the size delta is the child's size.
    if (c->anchorMin() != glm::vec2(0, 1)) c->SetAnchorMin({0, 1});
    if (c->anchorMax() != glm::vec2(0, 1)) c->SetAnchorMax({0, 1});
    if (c->sizeDelta() != s) c->SetSizeDelta(s);
    const glm::vec2 pivot = c->pivot();
    // Turns a top-left corner with y down into a pivot position with y up. Corner (10, 20), size
    // (100, 40) and pivot (0.5, 0.5) give (60, -40).
    const glm::vec2 anchored(topLeft.x + s.x * pivot.x, -(topLeft.y + s.y * (1.0f - pivot.y)));
    if (c->anchoredPosition() != anchored) c->SetAnchoredPosition(anchored);
  }
}

glm::vec2 HorizontalOrVerticalLayoutGroup::Arrange(std::vector<Slot>& slots, glm::vec2 area,
                                                   std::vector<glm::vec2>& positions) {
  const int along = vertical_ ? 1 : 0, across = 1 - along;
  const bool controlAlong = vertical_ ? childControlHeight : childControlWidth;
  const bool controlAcross = vertical_ ? childControlWidth : childControlHeight;
  const size_t n = slots.size();
  if (controlAlong && n > 0) {
    // The gaps come off before the division: 320 wide with three children and spacing 10 gives
    // (320 - 20) / 3 = 100 each.
    const float share = std::max(0.0f, (area[along] - spacing * static_cast<float>(n - 1)) / static_cast<float>(n));
    for (Slot& s : slots) s.size[along] = share;
  }
  if (controlAcross)
    for (Slot& s : slots) s.size[across] = area[across];
  // Along the axis the children follow each other; across it each is aligned on its own
  // within the whole area (so the block spans the area across).
  const float alignAcross = AlignmentOf(childAlignment)[across];
  glm::vec2 block(0.0f);
  // Spanning the area makes Rebuild's offset across zero, so the alignment is not applied twice.
  block[across] = area[across];
  float pos = 0;
  for (size_t i = 0; i < n; ++i) {
    glm::vec2 p(0.0f);
    p[along] = pos;
    p[across] = (area[across] - slots[i].size[across]) * alignAcross;
    positions[i] = p;
    pos += slots[i].size[along] + (i + 1 < n ? spacing : 0.0f);
  }
  block[along] = pos;
  return block;
}

glm::vec2 GridLayoutGroup::Arrange(std::vector<Slot>& slots, glm::vec2 area, std::vector<glm::vec2>& positions) {
  const int n = static_cast<int>(slots.size());
  if (n == 0) return glm::vec2(0.0f);
  const glm::vec2 step = cellSize + spacing;
  int columns = 1;
  const int count = std::max(1, constraintCount);
  if (constraint == Constraint::FixedColumnCount) {
    columns = count;
  } else if (constraint == Constraint::FixedRowCount) {
    // Rounds up so that the cells fit in the given rows: 7 cells in 3 rows need 3 columns.
    columns = (n + count - 1) / count;
  } else if (step.x > 0) {
    // The last column needs no gap after it, hence the added spacing: width 320, cell 100 and
    // spacing 10 give 330 / 110 = 3. The small extra keeps rounding from losing a column that just
    // fits.
    columns = std::max(1, static_cast<int>(std::floor((area.x + spacing.x + 0.001f) / step.x)));
  }
  // Columns without cells would widen the block and shift its alignment.
  columns = std::min(columns, n);
  const int rows = (n + columns - 1) / columns;
  for (int i = 0; i < n; ++i) {
    slots[i].size = cellSize;
    positions[i] = glm::vec2(static_cast<float>(i % columns) * step.x, static_cast<float>(i / columns) * step.y);
  }
  return {static_cast<float>(columns) * step.x - spacing.x, static_cast<float>(rows) * step.y - spacing.y};
}

}  // namespace engine
