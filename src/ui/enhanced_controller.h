#pragma once
// The scripts' data source for a recycling list view: the row count, each row's height and
// the filling of a cell view come from script functions. A count function that fails (its
// error is logged) or gives a negative number makes an empty list. Callable from the scripts.
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/list_view.h"
#include "lua/ref.h"

namespace engine {
class RectTransform;
}

namespace Tessel {

class EnhancedController : public engine::Component, public engine::IListViewDataSource {
 public:
  COVE_TYPE_NAME(EnhancedController)
  // The list's height while ResizeScroller reloads it.
  static constexpr float kResizeHeight = 1440.0f;

  engine::Ref<engine::RecyclingListView> _scroller;
  engine::Ref<engine::ListCellView> _cellViewTemplate;
  lua::Function _GetCountFunc, _SetSizeFunc, _GetSizeFunc, _RefreshFunc;

  // Becomes the list's data source unless it has one.
  void InitDelegate();
  void RegisterGetCount(lua::Function f) { _GetCountFunc = std::move(f); }
  void RegisterSetSize(lua::Function f) { _SetSizeFunc = std::move(f); }
  void RegisterGetSize(lua::Function f) { _GetSizeFunc = std::move(f); }
  void RegisterRefresh(lua::Function f) { _RefreshFunc = std::move(f); }
  std::string GetTypes() const { return std::string(kTypeName); }
  // Every cell put away, back to the top, then ResizeScroller.
  void AddNewRow();
  // Reloads at the resize height and again at the list's own size, which it keeps.
  void ResizeScroller();

  int GetNumberOfCells(engine::RecyclingListView& list) override;
  float GetCellViewSize(engine::RecyclingListView& list, int dataIndex) override;
  engine::ListCellView* GetCellView(engine::RecyclingListView& list, int dataIndex, int cellIndex) override;

  void OnStart() override;
  void OnDestroy() override;
};

// A chat row: the offsets and parts the chat scripts arrange.
class ChatCell : public engine::ListCellView {
 public:
  COVE_TYPE_NAME(ChatCell)
  glm::vec2 headOffset{0.0f}, nameOffset{0.0f}, msgOffset{0.0f}, talkOffset{0.0f};
  engine::Ref<engine::RectTransform> headIcon, nameRect, bgText, chatText, chatBG, sysText, clanText, medalRect;

  // Characters of the text shown on bgText (0 without one).
  int GetChatLenght() const;
  void ClanTextFunc() {}
  void MedalRectFunc() {}
};

template <class D>
void Describe(D& d, engine::Of<EnhancedController>) {
  d.template Base<engine::Component>("Component")
      .template Reference<&EnhancedController::_scroller>("_scroller")
      .template Reference<&EnhancedController::_cellViewTemplate>("_cellViewTemplate")
      .template Method<&EnhancedController::InitDelegate>("InitDelegate")
      .template Method<&EnhancedController::RegisterGetCount>("RegisterGetCount")
      .template Method<&EnhancedController::RegisterSetSize>("RegisterSetSize")
      .template Method<&EnhancedController::RegisterGetSize>("RegisterGetSize")
      .template Method<&EnhancedController::RegisterRefresh>("RegisterRefresh")
      .template Method<&EnhancedController::AddNewRow>("AddNewRow")
      .template Method<&EnhancedController::ResizeScroller>("ResizeScroller")
      .template Method<&EnhancedController::GetTypes>("GetTypes");
}

template <class D>
void Describe(D& d, engine::Of<ChatCell>) {
  d.template Base<engine::ListCellView>("ListCellView")
      .template Field<&ChatCell::headOffset>("headOffset")
      .template Field<&ChatCell::nameOffset>("nameOffset")
      .template Field<&ChatCell::msgOffset>("msgOffset")
      .template Field<&ChatCell::talkOffset>("talkOffset")
      .template Reference<&ChatCell::headIcon>("headIcon")
      .template Reference<&ChatCell::nameRect>("nameRect")
      .template Reference<&ChatCell::bgText>("bgText")
      .template Reference<&ChatCell::chatText>("chatText")
      .template Reference<&ChatCell::chatBG>("chatBG")
      .template Reference<&ChatCell::sysText>("sysText")
      .template Reference<&ChatCell::clanText>("clanText")
      .template Reference<&ChatCell::medalRect>("medalRect")
      .template Method<&ChatCell::GetChatLenght>("GetChatLenght")
      .template Method<&ChatCell::ClanTextFunc>("ClanTextFunc")
      .template Method<&ChatCell::MedalRectFunc>("MedalRectFunc");
}

}  // namespace Tessel
