// The widgets' engine pieces under load: a recycling list of 1 000 rows scrolled from top to
// bottom over 60 frames (goal: under 1 ms a frame, nothing allocated per frame once warm),
// through a C++ data source and through the scripts' EnhancedController, and a layout group
// of 500 children laid out again.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/list_view.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "lua/binder.h"
#include "lua/state.h"
#include "shell/shell.h"
#include "ui/enhanced_controller.h"

// Counts the program's allocations, to show that a warm scroll makes none. (GCC takes the
// replaced operator new for the built-in one and warns that free() does not match it.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long long> g_allocations{0};
void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kRows = 1000;
constexpr float kRowHeight = 100;
constexpr int kFrames = 60;

struct Rows : engine::IListViewDataSource {
  engine::ListCellView* cellTemplate = nullptr;
  int GetNumberOfCells(engine::RecyclingListView&) override { return kRows; }
  float GetCellViewSize(engine::RecyclingListView&, int) override { return kRowHeight; }
  engine::ListCellView* GetCellView(engine::RecyclingListView& list, int, int) override {
    return list.GetCellView(cellTemplate);
  }
};

engine::EngineOptions SmallScreen() {
  engine::EngineOptions o;
  o.platform.screenWidth = 270;  // the frame's drawing is not what is measured
  o.platform.screenHeight = 480;
  return o;
}

struct ListScene {
  engine::Engine e{SmallScreen()};
  engine::RecyclingListView* list = nullptr;
  engine::ListCellView* cellTemplate = nullptr;
  ListScene() {
    engine::SceneObject* canvas = e.scene().Create("Canvas", std::make_unique<engine::RectTransform>());
    canvas->AddComponent<engine::Canvas>();
    auto make = [&](const char* name, engine::Transform* parent, glm::vec2 size) {
      engine::SceneObject* o = e.scene().Create(name, std::make_unique<engine::RectTransform>(), parent);
      static_cast<engine::RectTransform*>(o->transform())->SetSizeDelta(size);
      return o;
    };
    engine::SceneObject* view = make("List", canvas->transform(), {600, 1200});
    engine::SceneObject* content = make("Content", view->transform(), {0, 0});
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->content = static_cast<engine::RectTransform*>(content->transform());
    list = view->AddComponent<engine::RecyclingListView>();
    engine::SceneObject* row = make("Row", canvas->transform(), {600, kRowHeight});
    cellTemplate = row->AddComponent<engine::ListCellView>();
    row->SetActive(false);
  }
  // Allocations of frames that scroll nothing (the engine's own share).
  long long Idle() {
    const long long before = g_allocations.load();
    for (int f = 1; f <= kFrames; ++f) e.Step(1.0f / 60);
    return g_allocations.load() - before;
  }
  // One pass from top to bottom, a frame at a time; returns the allocations of the pass.
  long long Scroll(benchmark::State* state) {
    const float step = list->ScrollSize() / kFrames;
    list->SetScrollPosition(0);
    list->RefreshActiveCells();
    const long long before = g_allocations.load();
    for (int f = 1; f <= kFrames; ++f) {
      list->SetScrollPosition(step * static_cast<float>(f));
      e.Step(1.0f / 60);
    }
    if (state) benchmark::DoNotOptimize(list->ActiveCellCount());
    return g_allocations.load() - before;
  }
};

void Report(benchmark::State& state, ListScene& s, long long warmAllocations) {
  // Seconds a frame (the time shown is for a whole pass of 60 frames).
  state.counters["frame"] =
      benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  // A frame that scrolls nothing (the engine's own share, none once warm), and what the
  // scrolling adds to it.
  const long long idle = s.Idle();
  state.counters["idle allocs/frame"] = static_cast<double>(idle) / kFrames;
  state.counters["list allocs/frame"] = static_cast<double>(warmAllocations - idle) / kFrames;
  state.counters["cell views"] = s.list->CreatedCellCount();
}

void BM_ListScroll1000RowsOver60Frames(benchmark::State& state) {
  ListScene s;
  Rows rows;
  rows.cellTemplate = s.cellTemplate;
  s.list->SetDataSource(&rows, s.list);
  s.list->ReloadData();
  s.Scroll(nullptr);  // warm: every cell view made, every buffer at its size
  long long allocations = 0;
  for (auto _ : state) allocations = s.Scroll(&state);
  Report(state, s, allocations);
}
BENCHMARK(BM_ListScroll1000RowsOver60Frames)->Unit(benchmark::kMillisecond);

void BM_ScriptListScroll1000RowsOver60Frames(benchmark::State& state) {
  ListScene s;
  lua::State lua;
  shell::BindAll(lua);
  auto* ctl = s.list->sceneObject()->AddComponent<Tessel::EnhancedController>();
  ctl->_scroller = s.list;
  ctl->_cellViewTemplate = s.cellTemplate;
  lua::Push(lua.L(), ctl);
  lua_setglobal(lua.L(), "ctl");
  lua.DoString(R"(
    ctl:RegisterGetCount(function() return 1000 end)
    ctl:RegisterGetSize(function(i) return 100 end)
    ctl:RegisterRefresh(function(cell, data, index) end)
    ctl:InitDelegate()
  )");
  s.list->ReloadData();
  s.Scroll(nullptr);
  long long allocations = 0;
  for (auto _ : state) allocations = s.Scroll(&state);
  Report(state, s, allocations);
}
BENCHMARK(BM_ScriptListScroll1000RowsOver60Frames)->Unit(benchmark::kMillisecond);

void BM_LayoutGroup500ChildrenRebuilt(benchmark::State& state) {
  engine::Engine e;
  engine::SceneObject* column = e.scene().Create("Column", std::make_unique<engine::RectTransform>());
  static_cast<engine::RectTransform*>(column->transform())->SetSizeDelta({600, 1000});
  auto* group = column->AddComponent<engine::VerticalLayoutGroup>();
  group->spacing = 4;
  group->childControlWidth = true;
  for (int i = 0; i < 500; ++i) {
    engine::SceneObject* c = e.scene().Create("Child", std::make_unique<engine::RectTransform>(), column->transform());
    static_cast<engine::RectTransform*>(c->transform())->SetSizeDelta({100, 20});
  }
  group->Rebuild();
  for (auto _ : state) {
    group->padding.top = static_cast<float>(state.iterations() % 7);  // a change every time
    group->Rebuild();
  }
  state.counters["children"] = 500;
}
BENCHMARK(BM_LayoutGroup500ChildrenRebuilt)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
