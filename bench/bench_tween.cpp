// A frame of 1 000 running tweens (goal: under 0.3 ms): UI moves built by TweenHelper, and
// script number tweens calling a Lua function on every step.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_runner.h"
#include "engine/ui/rect_transform.h"
#include "lua/state.h"
#include "shell/shell.h"
#include "ui/tween_helper.h"

namespace {

constexpr int kTweens = 1000;
// Long enough that none ends while the benchmark runs.
constexpr float kForever = 1e7f;

void BM_Frame1000MoveTweens(benchmark::State& state) {
  engine::Engine e;
  for (int i = 0; i < kTweens; ++i) {
    engine::SceneObject* o = e.scene().Create("cell", std::make_unique<engine::RectTransform>());
    TweenHelper::Move(o, 100.0f + i, 50.0f, i % engine::kEaseCount, kForever, std::nullopt, false);
  }
  e.Step(1.0f / 60);
  for (auto _ : state) engine::TweenRunner::RunFrame();
  if (engine::TweenRunner::ActiveCount() != kTweens) state.SkipWithError("tweens ended early");
  state.counters["tweens"] = kTweens;
}
BENCHMARK(BM_Frame1000MoveTweens)->Unit(benchmark::kMicrosecond);

void BM_Frame1000ScriptNumberTweens(benchmark::State& state) {
  engine::Engine e;
  lua::State lua;
  shell::BindAll(lua);
  lua.DoString(R"(
    sum = 0
    for i = 1, 1000 do TweenHelper.NumberEase(0, i, 1e7, i % 31, function(v) sum = sum + v end) end
  )");
  e.Step(1.0f / 60);
  for (auto _ : state) engine::TweenRunner::RunFrame();
  if (engine::TweenRunner::ActiveCount() != kTweens) state.SkipWithError("tweens ended early");
  state.counters["tweens"] = kTweens;
}
BENCHMARK(BM_Frame1000ScriptNumberTweens)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
