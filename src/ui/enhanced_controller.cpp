/*
 * Feeds a recycling list view from script functions. Once InitDelegate has made this object the
 * data source, the list asks it for the row count, a row's size and a filled cell, and each answer
 * comes from the registered function, or is 0 or skipped when none is set. AddNewRow and
 * ResizeScroller drive the list the other way, making it reload.
 */
#include "ui/enhanced_controller.h"

#include <optional>

#include "engine/core/scene_object.h"
#include "engine/core/utf8.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "lua/function_call.h"

namespace Tessel {

void EnhancedController::InitDelegate() {
  if (_scroller && !_scroller->hasDataSource()) _scroller->SetDataSource(this, this);
}

void EnhancedController::OnStart() { InitDelegate(); }

void EnhancedController::OnDestroy() {
  _GetCountFunc.Reset();
  _SetSizeFunc.Reset();
  _GetSizeFunc.Reset();
  _RefreshFunc.Reset();
}

int EnhancedController::GetNumberOfCells(engine::RecyclingListView&) {
  if (!_GetCountFunc.valid()) return 0;
  std::optional<double> n = _GetCountFunc.CallR<double>();
  // Written as !(n > 0) so that NaN also gives an empty list.
  if (!n || !(*n > 0)) return 0;
  // Compared as a double before the cast, since converting an out-of-range double to int is
  // undefined. 2.9 rows become 2; anything above the limit by one or more becomes kMaxRows + 1,
  // still distinct from a full list.
  return *n >= engine::RecyclingListView::kMaxRows + 1.0 ? engine::RecyclingListView::kMaxRows + 1
                                                         : static_cast<int>(*n);
}

float EnhancedController::GetCellViewSize(engine::RecyclingListView&, int dataIndex) {
  if (!_GetSizeFunc.valid()) return 0.0f;
  return _GetSizeFunc.CallR<float>(dataIndex).value_or(0.0f);
}

engine::ListCellView* EnhancedController::GetCellView(engine::RecyclingListView& list, int dataIndex, int cellIndex) {
  engine::ListCellView* cell = list.GetCellView(_cellViewTemplate.Get());
  if (!cell) return nullptr;
  // The refresh script may destroy the cell; the reference then turns empty, the size call is
  // skipped and null is returned.
  engine::Ref<engine::ListCellView> held(cell);
  if (_RefreshFunc.valid()) _RefreshFunc.Call(cell->sceneObject(), dataIndex, cellIndex);
  // Brings the layout up to date with the refreshed content before the size function runs.
  engine::Canvas::ForceUpdateCanvases();
  if (held && _SetSizeFunc.valid()) _SetSizeFunc.Call(cell->sceneObject(), dataIndex, cellIndex);
  return held.Get();
}

void EnhancedController::AddNewRow() {
  if (!_scroller) return;
  _scroller->ClearAll();
  _scroller->SetScrollPosition(0);
  ResizeScroller();
}

void EnhancedController::ResizeScroller() {
  if (!_scroller) return;
  auto* rect = dynamic_cast<engine::RectTransform*>(_scroller->transform());
  if (!rect) {
    _scroller->ReloadData();
    return;
  }
  // Saved first, because setting the height on axis 1 (vertical) changes the size delta.
  const glm::vec2 size = rect->sizeDelta();
  rect->SetSizeWithCurrentAnchors(1, kResizeHeight);
  _scroller->ReloadData();
  rect->SetSizeDelta(size);
  _scroller->ReloadData();
}

int ChatCell::GetChatLenght() const {
  if (!bgText) return 0;
  auto* text = bgText->sceneObject()->GetComponent<engine::Text>();
  return text ? static_cast<int>(engine::DecodeUtf8(text->text()).size()) : 0;
}

}  // namespace Tessel
