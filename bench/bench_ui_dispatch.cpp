// Event dispatch over a busy canvas: 2,000 raycast targets spread over 20 nested canvas
// groups (100 per level), one pointer event at a time. Goal: under 50 us per event.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace {

using namespace engine;

// Builds one nested UI scene and times pointer events sent straight to its EventSystem. Each
// benchmark makes its own Panel before the timed loop, so construction and the first engine step
// stay out of the figures. Button listeners count into the Panel that the press benchmark reads at
// the end.
struct Panel {
  Engine engine{Options()};
  EventSystem* events = nullptr;
  int clicks = 0;

  static EngineOptions Options() {
    EngineOptions o;
    o.platform.screenWidth = 1280;
    o.platform.screenHeight = 720;
    return o;
  }

  Panel() {
    events = engine.scene().Create("EventSystem")->AddComponent<EventSystem>();
    auto* canvas = engine.scene().Create("Canvas", std::make_unique<RectTransform>())->AddComponent<Canvas>();
    Transform* level = canvas->transform();
    for (int depth = 0; depth < 20; ++depth) {
      SceneObject* group = engine.scene().Create("Group", std::make_unique<RectTransform>(), level);
      static_cast<RectTransform*>(group->transform())->SetSizeDelta({1280, 720});
      group->AddComponent<CanvasGroup>();
      for (int i = 0; i < 100; ++i) {
        SceneObject* item = engine.scene().Create("Item", std::make_unique<RectTransform>(), group->transform());
        auto* rt = static_cast<RectTransform*>(item->transform());
        rt->SetSizeDelta({60, 60});
        // Twenty columns by five rows, 64 apart; depth shifts each level by one. Item 25 at depth
        // 3 gets x = 40 + 64 * 5 + 3 = 363 and y = 40 + 64 + 300 = 404.
        rt->SetPosition({40.0f + 64.0f * static_cast<float>(i % 20) + static_cast<float>(depth),
                         40.0f + 64.0f * static_cast<float>(i / 20) + 300.0f, 0});
        item->AddComponent<Image>();
        // The listener keeps this Panel's address, so a Panel must stay where it was built.
        if (i % 10 == 0) item->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
      }
      // The next group becomes a child of this one, so items at depth d sit under d + 1 canvas
      // groups.
      level = group->transform();
    }
    engine.Step(1.0f / 60);
  }
};

void BM_PointerMoveOver2000Targets(benchmark::State& state) {
  Panel p;
  float x = 300;
  for (auto _ : state) {
    // Runs 307, 314 up to 902, then restarts at 300.
    x = x > 900 ? 300 : x + 7;
    p.events->PointerMove({x, 400}, 0);
  }
  state.counters["targets"] = 2000;
}
BENCHMARK(BM_PointerMoveOver2000Targets)->Unit(benchmark::kMicrosecond);

void BM_PressAndReleaseOver2000Targets(benchmark::State& state) {
  Panel p;
  for (auto _ : state) {
    // Five units from item 0 of the first level, at (40, 340), which has a Button.
    p.events->PointerDown({45, 345}, 0);
    p.events->PointerUp({45, 345}, 0);
  }
  // The reported time covers a press and a release; halve it for an average per event.
  state.counters["events_per_iteration"] = 2;
  state.counters["clicks"] = static_cast<double>(p.clicks);
}
BENCHMARK(BM_PressAndReleaseOver2000Targets)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
