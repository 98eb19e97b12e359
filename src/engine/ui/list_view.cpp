/*
 * Shows a long list through a small set of reused cells. ReloadData lays the rows out as running
 * sums in tops_; RefreshActiveCells then turns the scroll position and view height into a row
 * range by binary search, puts away cells outside it and asks the data source for rows that
 * entered. The row count and heights are read in ReloadData alone, so changed data needs another
 * call to it.
 */
#include "engine/ui/list_view.h"

#include <algorithm>
#include <cmath>

#include "engine/content/object_template.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace engine {

namespace {

// Stretches the rectangle across its parent's width and hangs it from the top edge. Its y axis
// points up, so a row 80 down the list sits at -80.
void PlaceRow(RectTransform* r, float top, float height) {
  if (r->anchorMin() != glm::vec2(0, 1)) r->SetAnchorMin({0, 1});
  if (r->anchorMax() != glm::vec2(1, 1)) r->SetAnchorMax({1, 1});
  if (r->pivot() != glm::vec2(0.5f, 1)) r->SetPivot({0.5f, 1});
  if (r->sizeDelta() != glm::vec2(0, height)) r->SetSizeDelta({0, height});
  if (r->anchoredPosition() != glm::vec2(0, -top)) r->SetAnchoredPosition({0, -top});
}

}  // namespace

void RecyclingListView::SetDataSource(IListViewDataSource* source, Component* owner) {
  source_ = source;
  sourceOwner_ = owner;
}

RectTransform* RecyclingListView::Container() const {
  if (container) return container.Get();
  auto* scroll = sceneObject()->GetComponent<ScrollRect>();
  return scroll ? scroll->content.Get() : nullptr;
}

float RecyclingListView::ViewHeight() const {
  auto* scroll = sceneObject()->GetComponent<ScrollRect>();
  RectTransform* view = scroll && scroll->viewport ? scroll->viewport.Get() : dynamic_cast<RectTransform*>(transform());
  return view ? std::max(0.0f, view->rect().height) : 0.0f;
}

float RecyclingListView::ScrollSize() const {
  return tops_.empty() ? 0.0f : std::max(0.0f, tops_.back() - ViewHeight());
}

float RecyclingListView::ScrollPosition() const {
  RectTransform* c = Container();
  return c ? c->anchoredPosition().y : 0.0f;
}

void RecyclingListView::SetScrollPosition(float position) {
  RectTransform* c = Container();
  if (!c) return;
  const float p = std::isfinite(position) ? std::clamp(position, 0.0f, ScrollSize()) : 0.0f;
  c->SetAnchoredPosition({c->anchoredPosition().x, p});
}

void RecyclingListView::JumpToDataIndex(int dataIndex) {
  if (sizes_.empty()) return;
  // The target is clamped to ScrollSize: with three rows of 40 and a view of 60, row 2 starts at
  // 80 but the list stops at 60.
  SetScrollPosition(tops_[static_cast<size_t>(std::clamp(dataIndex, 0, NumberOfCells() - 1))]);
  RefreshActiveCells();
}

ListCellView* RecyclingListView::GetCellView(ListCellView* cellTemplate) {
  if (!cellTemplate) return nullptr;
  const std::string& id = cellTemplate->GetName();
  // Walks backwards so that erasing a destroyed entry leaves the indexes still to visit unchanged.
  // The order of recycled_ carries no meaning, so a match is removed by moving the last entry into
  // its place.
  for (size_t i = recycled_.size(); i-- > 0;) {
    ListCellView* cell = recycled_[i].Get();
    if (!cell) {
      recycled_.erase(recycled_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (cell->cellIdentifier != id) continue;
    recycled_[i] = recycled_.back();
    recycled_.pop_back();
    cell->sceneObject()->SetActive(true);
    return cell;
  }
  RectTransform* parent = Container();
  SceneObject* copy = Instantiate(*cellTemplate->sceneObject(), parent ? parent : transform());
  if (!copy) return nullptr;
  copy->SetActive(true);
  auto* cell = copy->GetComponent<ListCellView>();
  if (!cell) cell = copy->AddComponent<ListCellView>();
  cell->cellIdentifier = id;
  ++created_;
  return cell;
}

void RecyclingListView::Recycle(ListCellView* cell) {
  cell->dataIndex = cell->cellIndex = -1;
  cell->sceneObject()->SetActive(false);
  recycled_.emplace_back(cell);
}

void RecyclingListView::ClearAll() {
  for (ListCellView* cell : active_)
    if (!cell->IsDestroyed()) Recycle(cell);
  active_.clear();
  firstShown_ = 0;
  lastShown_ = -1;
  // ViewHeight is at least 0, so -1 can't match it and the next refresh does its full work instead
  // of returning early.
  shownAt_ = shownView_ = -1;
}

void RecyclingListView::ReloadData(float scrollPositionFactor) {
  ClearAll();
  IListViewDataSource* source = hasDataSource() ? source_ : nullptr;
  int n = source ? source->GetNumberOfCells(*this) : 0;
  if (n > kMaxRows) {
    Log::Warningf("RecyclingListView {}: {} rows asked for, {} shown", GetName(), n, kMaxRows);
    n = kMaxRows;
  }
  n = std::max(n, 0);
  sizes_.resize(static_cast<size_t>(n));
  tops_.resize(static_cast<size_t>(n) + 1);
  float top = 0;
  for (int i = 0; i < n; ++i) {
    float s = source->GetCellViewSize(*this, i);
    // A negative, infinite or NaN height counts as 0; it would upset the ascending order of tops_
    // that the binary searches rely on.
    s = std::isfinite(s) && s > 0 ? s : 0.0f;
    sizes_[static_cast<size_t>(i)] = s;
    tops_[static_cast<size_t>(i)] = top;
    // Spacing goes between rows, not after the last: three rows of 40 with spacing 5 start at 0,
    // 45 and 90, and the list is 130 high.
    top += s + (i + 1 < n ? spacing : 0.0f);
  }
  tops_[static_cast<size_t>(n)] = top;
  if (RectTransform* c = Container()) {
    // PlaceRow sets x to 0, so the content's horizontal position is kept here and put back.
    const float x = c->anchoredPosition().x;
    PlaceRow(c, 0, top);
    c->SetAnchoredPosition({x, 0});
  }
  const float f = std::isfinite(scrollPositionFactor) ? std::clamp(scrollPositionFactor, 0.0f, 1.0f) : 0.0f;
  SetScrollPosition(f * ScrollSize());
  RefreshActiveCells();
}

void RecyclingListView::RefreshActiveCells() {
  const float pos = ScrollPosition(), view = ViewHeight();
  if (pos == shownAt_ && view == shownView_) return;
  shownAt_ = pos;
  shownView_ = view;
  const int n = NumberOfCells();
  int first = 0, last = -1;
  // With three rows of 40 and no spacing, position 50 and view 60 give rows 1 to 2. An empty list
  // keeps the range 0 to -1, which recycles the remaining cells.
  if (n > 0 && hasDataSource()) {
    // Rows whose span meets [pos, pos + view].
    first = static_cast<int>(std::upper_bound(tops_.begin(), tops_.end() - 1, pos) - tops_.begin()) - 1;
    first = std::clamp(first, 0, n - 1);
    last = static_cast<int>(std::lower_bound(tops_.begin(), tops_.end() - 1, pos + view) - tops_.begin()) - 1;
    last = std::clamp(last, first, n - 1);
  }
  keep_.clear();
  // Cells that left the range are recycled first, so that GetCellView can hand them out for the
  // rows coming in.
  for (ListCellView* cell : active_) {
    if (cell->IsDestroyed()) continue;
    if (cell->dataIndex >= first && cell->dataIndex <= last)
      keep_.push_back(cell);
    else
      Recycle(cell);
  }
  active_.swap(keep_);
  for (int i = first; i <= last; ++i) {
    if (i >= firstShown_ && i <= lastShown_) continue;  // still shown
    ListCellView* cell = source_->GetCellView(*this, i, i);
    if (!cell || cell->IsDestroyed()) continue;
    auto* r = dynamic_cast<RectTransform*>(cell->transform());
    if (r) PlaceRow(r, tops_[static_cast<size_t>(i)], sizes_[static_cast<size_t>(i)]);
    cell->dataIndex = cell->cellIndex = i;
    active_.push_back(cell);
  }
  firstShown_ = first;
  lastShown_ = last;
}

void RecyclingListView::OnLateUpdate() { RefreshActiveCells(); }

}  // namespace engine
