#pragma once
// A recycling list view: a vertical list of any number of rows of which only the visible ones
// exist as cell views. It sits beside a ScrollRect and fills the scroll rect's content: the
// data source tells the row count, each row's height and, for a row coming into view, the
// cell view to show (usually one taken from GetCellView, which hands back a cell of that
// template that went out of view, or a new copy of the template). Rows that leave the view
// are deactivated and kept for reuse by their template.
//
// The scroll position is the distance in canvas units from the list's top to the top of the
// view. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

class RecyclingListView;
class RectTransform;

// One row's view; recycled by its template (cellIdentifier, the template object's name).
class ListCellView : public Component {
 public:
  COVE_TYPE_NAME(ListCellView)
  std::string cellIdentifier;
  int dataIndex = -1;
  int cellIndex = -1;
};

class IListViewDataSource {
 public:
  virtual ~IListViewDataSource() = default;
  virtual int GetNumberOfCells(RecyclingListView& list) = 0;
  virtual float GetCellViewSize(RecyclingListView& list, int dataIndex) = 0;
  virtual ListCellView* GetCellView(RecyclingListView& list, int dataIndex, int cellIndex) = 0;
};

class RecyclingListView : public Component {
 public:
  COVE_TYPE_NAME(RecyclingListView)
  // More rows than this are cut (with a warning): a wild count must not allocate wildly.
  static constexpr int kMaxRows = 1000000;
  float spacing = 0;
  // The rectangle the rows go in; empty: the ScrollRect's content.
  Ref<RectTransform> container;

  // `owner` is the component the source belongs to: a destroyed owner stops being asked.
  void SetDataSource(IListViewDataSource* source, Component* owner);
  bool hasDataSource() const { return source_ && sourceOwner_; }

  // A cell view of the template: one that went out of view, else a new copy under the list.
  ListCellView* GetCellView(ListCellView* cellTemplate);
  // Asks the data source again (count and sizes), scrolls to `scrollPositionFactor` of the
  // way (0 top, 1 bottom) and shows the rows in view.
  void ReloadData(float scrollPositionFactor = 0);
  // Puts every active cell away.
  void ClearAll();
  float ScrollPosition() const;
  void SetScrollPosition(float position);
  // Scrolls so that the row's top is at the view's top (as far as the list allows).
  void JumpToDataIndex(int dataIndex);
  int NumberOfCells() const { return static_cast<int>(sizes_.size()); }
  float ScrollSize() const;  // how far the list can scroll
  int ActiveCellCount() const { return static_cast<int>(active_.size()); }
  int RecycledCellCount() const { return static_cast<int>(recycled_.size()); }
  // Cell views made so far (active or kept).
  int CreatedCellCount() const { return created_; }
  const std::vector<ListCellView*>& activeCells() const { return active_; }

  // Brings the rows in view up to date (run every late update; the benchmark calls it).
  void RefreshActiveCells();

  void OnLateUpdate() override;

 private:
  RectTransform* Container() const;
  float ViewHeight() const;
  void Recycle(ListCellView* cell);

  IListViewDataSource* source_ = nullptr;
  Ref<Component> sourceOwner_;
  std::vector<float> sizes_;
  std::vector<float> tops_;  // each row's top; one more entry: the list's height
  std::vector<ListCellView*> active_;
  std::vector<Ref<ListCellView>> recycled_;
  std::vector<ListCellView*> keep_;  // scratch for RefreshActiveCells
  int created_ = 0;
  int firstShown_ = 0, lastShown_ = -1;
  float shownAt_ = -1, shownView_ = -1;
};

template <class D>
void Describe(D& d, Of<ListCellView>) {
  d.template Base<Component>("Component")
      .template Field<&ListCellView::cellIdentifier>("cellIdentifier")
      .template Property<&ListCellView::dataIndex>("dataIndex")
      .template Property<&ListCellView::cellIndex>("cellIndex");
}

template <class D>
void Describe(D& d, Of<RecyclingListView>) {
  d.template Base<Component>("Component")
      .template Field<&RecyclingListView::spacing>("spacing")
      .template Reference<&RecyclingListView::container>("container")
      .template Method<&RecyclingListView::ClearAll>("ClearAll")
      .template Method<&RecyclingListView::JumpToDataIndex>("JumpToDataIndex")
      .template Property<&RecyclingListView::ScrollSize>("ScrollSize")
      .template Property<&RecyclingListView::NumberOfCells>("NumberOfCells")
      .template Property<&RecyclingListView::ActiveCellCount>("ActiveCellCount")
      .template Property<&RecyclingListView::CreatedCellCount>("CreatedCellCount");
}

}  // namespace engine
