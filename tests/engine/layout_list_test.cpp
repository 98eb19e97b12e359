// Layout groups, the recycling list view and the video player stand-in.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/video_player.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/list_view.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

using namespace engine;

namespace {

// Builds small UI trees in a real engine and compares where children and list cells end up with
// positions worked out by hand. A canvas made in the constructor is the default parent, and
// TopLeft() turns engine coordinates into distances from a parent's top-left corner. Layout
// results are read after a Step(), while list cells are read straight after a reload or jump.
// ListTest adds a scrolling list fed by a Rows source, which a test may alter before reloading.
class UiTree : public ::testing::Test {
 protected:
  UiTree() {
    canvas_ = engine_.scene().Create("Canvas", std::make_unique<RectTransform>());
    canvas_->AddComponent<Canvas>();
  }
  RectTransform* MakeRect(const char* name, Transform* parent, glm::vec2 size) {
    SceneObject* o =
        engine_.scene().Create(name, std::make_unique<RectTransform>(), parent ? parent : canvas_->transform());
    auto* r = static_cast<RectTransform*>(o->transform());
    r->SetSizeDelta(size);
    return r;
  }
  // Top-left corner of a child in its parent's rectangle, y down.
  static glm::vec2 TopLeft(const RectTransform* parent, const RectTransform* child) {
    // Each rectangle is relative to its own pivot, and localPosition joins the two. With centred
    // pivots, a 50 x 40 child at (-115, 70) in a 300 x 200 parent gives x = -115 - 25 + 150 = 10
    // and y = 100 - (70 - 20 + 40) = 10.
    const Rect pr = parent->rect();
    const Rect cr = child->rect();
    const glm::vec3 p = child->localPosition();
    return {p.x + cr.x - pr.x, (pr.y + pr.height) - (p.y + cr.y + cr.height)};
  }
  Engine engine_{[] {
    EngineOptions o;
    o.platform.screenWidth = 1080;
    o.platform.screenHeight = 1920;
    return o;
  }()};
  SceneObject* canvas_;
};

TEST_F(UiTree, LayoutGroupsPlaceTheirChildren) {
  struct Case {
    const char* kind;
    TextAnchor alignment;
    bool control;
    // Centred row: the children need 50 + 5 + 60 = 115 of the 280 inside the padding, so the first
    // starts at 10 + 165 / 2 = 92.5. With control on, each gets (280 - 5) / 2 = 137.5. Lower-right
    // column: 40 + 5 + 30 = 75 high, so it starts at 190 - 75 = 115.
    std::vector<glm::vec2> topLefts;
    std::vector<glm::vec2> sizes;
  } cases[] = {
      // 300 x 200 parent, padding 10 each side, spacing 5, children 50 x 40 and 60 x 30.
      {"h", TextAnchor::UpperLeft, false, {{10, 10}, {65, 10}}, {{50, 40}, {60, 30}}},
      {"h", TextAnchor::MiddleCenter, false, {{92.5f, 80}, {147.5f, 85}}, {{50, 40}, {60, 30}}},
      {"h", TextAnchor::UpperLeft, true, {{10, 10}, {152.5f, 10}}, {{137.5f, 180}, {137.5f, 180}}},
      {"v", TextAnchor::LowerRight, false, {{240, 115}, {230, 160}}, {{50, 40}, {60, 30}}},
      {"v", TextAnchor::UpperLeft, true, {{10, 10}, {10, 102.5f}}, {{280, 87.5f}, {280, 87.5f}}},
      {"g", TextAnchor::UpperLeft, false, {{10, 10}, {10, 35}}, {{20, 20}, {20, 20}}},  // one column
  };
  for (const Case& c : cases) {
    RectTransform* parent = MakeRect("group", nullptr, {300, 200});
    RectTransform* a = MakeRect("a", parent, {50, 40});
    RectTransform* b = MakeRect("b", parent, {60, 30});
    // An inactive child must take no room; counted in, it would shrink the controlled widths to
    // (280 - 10) / 3 = 90.
    MakeRect("hidden", parent, {10, 10})->sceneObject()->SetActive(false);
    LayoutGroup* g = nullptr;
    if (c.kind[0] == 'g') {
      auto* grid = parent->sceneObject()->AddComponent<GridLayoutGroup>();
      grid->cellSize = {20, 20};
      grid->spacing = {5, 5};
      grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
      grid->constraintCount = 1;
      g = grid;
    } else {
      HorizontalOrVerticalLayoutGroup* hv = nullptr;
      if (c.kind[0] == 'h')
        hv = parent->sceneObject()->AddComponent<HorizontalLayoutGroup>();
      else
        hv = parent->sceneObject()->AddComponent<VerticalLayoutGroup>();
      hv->spacing = 5;
      hv->childControlWidth = hv->childControlHeight = c.control;
      g = hv;
    }
    g->padding = {10, 10, 10, 10};
    g->childAlignment = c.alignment;
    engine_.Step(1.0f / 60);
    const RectTransform* kids[] = {a, b};
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(TopLeft(parent, kids[i]), c.topLefts[i])
          << c.kind << " alignment " << static_cast<int>(c.alignment) << " child " << i;
      EXPECT_EQ(kids[i]->rect().size(), c.sizes[i]) << c.kind << " child " << i;
    }
    DestroyImmediate(parent->sceneObject());
  }
}

TEST_F(UiTree, ALayoutGroupLaysOutAgainWhenChildrenComeOrItIsReenabled) {
  RectTransform* parent = MakeRect("row", nullptr, {500, 100});
  auto* row = parent->sceneObject()->AddComponent<HorizontalLayoutGroup>();
  MakeRect("a", parent, {50, 50});
  engine_.Step(1.0f / 60);
  RectTransform* b = MakeRect("b", parent, {50, 50});
  engine_.Step(1.0f / 60);
  EXPECT_EQ(TopLeft(parent, b).x, 50.0f);
  // Pushed out of place by hand, so the last check passes only if the row lays out again.
  b->SetAnchoredPosition({999, 999});
  row->SetEnabled(false);
  row->SetEnabled(true);
  engine_.Step(1.0f / 60);
  EXPECT_EQ(TopLeft(parent, b).x, 50.0f);
}

TEST_F(UiTree, TenThousandChildrenAreLaidOut) {
  RectTransform* parent = MakeRect("column", nullptr, {100, 100});
  parent->sceneObject()->AddComponent<VerticalLayoutGroup>();
  RectTransform* last = nullptr;
  // The column is only 100 high, so the children run far past its bottom: the last starts 9999
  // heights of 2 down, at 19998.
  for (int i = 0; i < 10000; ++i) last = MakeRect("c", parent, {10, 2});
  engine_.Step(1.0f / 60);
  EXPECT_EQ(TopLeft(parent, last).y, 2.0f * 9999);
}

// A C++ data source: `count` rows of `height`, one cell template.
struct Rows : IListViewDataSource {
  int count = 1000;
  float height = 100;
  ListCellView* cellTemplate = nullptr;
  int asked = 0;
  int GetNumberOfCells(RecyclingListView&) override { return count; }
  float GetCellViewSize(RecyclingListView&, int) override { return height; }
  // Leaves dataIndex alone, so Shown() relies on the list to number the cells it hands out.
  ListCellView* GetCellView(RecyclingListView& list, int, int) override {
    ++asked;
    return list.GetCellView(cellTemplate);
  }
};

class ListTest : public UiTree {
 protected:
  ListTest() {
    RectTransform* view = MakeRect("List", nullptr, {600, 1200});
    RectTransform* content = MakeRect("Content", view, {0, 0});
    auto* scroll = view->sceneObject()->AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    list_ = view->sceneObject()->AddComponent<RecyclingListView>();
    RectTransform* cell = MakeRect("Row", nullptr, {600, 100});
    rows_.cellTemplate = cell->sceneObject()->AddComponent<ListCellView>();
    cell->sceneObject()->SetActive(false);
    list_->SetDataSource(&rows_, list_);
  }
  // Sorted, so that tests need not depend on the order of the active cells. Using front() or
  // back() on the result needs at least one active cell.
  std::vector<int> Shown() const {
    std::vector<int> v;
    for (ListCellView* c : list_->activeCells()) v.push_back(c->dataIndex);
    std::sort(v.begin(), v.end());
    return v;
  }
  Rows rows_;
  RecyclingListView* list_;
};

TEST_F(ListTest, ShowsOnlyTheRowsInViewAndRecyclesTheRest) {
  list_->ReloadData();
  EXPECT_EQ(list_->NumberOfCells(), 1000);
  EXPECT_EQ(Shown().front(), 0);
  EXPECT_EQ(Shown().back(), 11);
  EXPECT_FLOAT_EQ(list_->ScrollSize(), 1000 * 100 - 1200);
  for (int f = 0; f < 60; ++f) {
    // About 1667 a frame, more than the 1200 view, so until the end is reached each frame replaces
    // every visible row. The 60 frames ask for 100000, past the scroll range of 98800.
    list_->SetScrollPosition(list_->ScrollPosition() + 1000.0f / 60 * 100);
    engine_.Step(1.0f / 60);
  }
  // Twelve rows fill the view exactly; a thirteenth cell is needed when the first and last are
  // both cut.
  EXPECT_LE(list_->CreatedCellCount(), 13) << "cell views are recycled";
  list_->JumpToDataIndex(500);
  EXPECT_EQ(Shown().front(), 500);
  EXPECT_EQ(Shown().size(), 12u);
  list_->ReloadData(1.0f);
  EXPECT_EQ(Shown().back(), 999);
  list_->ClearAll();
  EXPECT_EQ(list_->ActiveCellCount(), 0);
  EXPECT_LE(list_->CreatedCellCount(), 13);
}

TEST_F(ListTest, BadCountsAndSizesGiveAnEmptyOrFlatList) {
  struct Case {
    int count;
    float height;
    int rows;
    // Active cells expected: a bad height still counts three rows but shows one, and rows of
    // height 1 fill the 1200 view with 1200 cells.
    int shown;
  } cases[] = {{-5, 100, 0, 0},
               {0, 100, 0, 0},
               {3, -10, 3, 1},
               {3, NAN, 3, 1},
               {RecyclingListView::kMaxRows + 7, 1, RecyclingListView::kMaxRows, 1200}};
  for (const Case& c : cases) {
    rows_.count = c.count;
    rows_.height = c.height;
    list_->ReloadData();
    EXPECT_EQ(list_->NumberOfCells(), c.rows) << c.count;
    EXPECT_EQ(list_->ActiveCellCount(), c.shown) << c.count << " " << c.height;
  }
}

TEST(VideoPlayer, TellsTheEndOnUnscaledTime) {
  Engine e;
  auto* v = e.scene().Create("clip")->AddComponent<VideoPlayer>();
  v->length = 1.0;
  int ends = 0;
  v->AddLoopPointReached([&](VideoPlayer&) { ++ends; });
  Time::SetTimeScale(0);
  e.StepFrames(59, 1.0f / 60);
  EXPECT_EQ(ends, 0);
  EXPECT_TRUE(v->isPlaying());
  // 59 frames are 0.983 s and 62 are 1.033 s, so the end at 1 s lies between them, clear of
  // rounding in the sum.
  e.StepFrames(3, 1.0f / 60);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(v->isPlaying());
  // The scale is set through a static call, not on this engine, so it is put back for tests that
  // run later in the same process.
  Time::SetTimeScale(1);
}

}  // namespace
