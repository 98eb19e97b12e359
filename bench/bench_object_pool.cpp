// A pooled effect against making and destroying it each time: SceneObjectPool's get and
// return of one copy, beside instantiating the same template and destroying the copy.
// The goal: the pooled pair at least 20 times cheaper (compare items_per_second).
#include <benchmark/benchmark.h>

#include <string>

#include "assets/scene_object_pool.h"
#include "engine/content/object_template.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "shell/shell.h"

namespace {

// A small UI effect as the demo's: an image with its timed return and three sparks.
const char* kEffect = R"({"name":"Burst","transform":{"type":"RectTransform","sizeDelta":[64,64]},
  "components":[{"type":"Image","color":[1,0.8,0.2,1]},{"type":"delayDestroy","duration":0.6}],
  "children":[
    {"name":"Spark1","transform":{"type":"RectTransform","sizeDelta":[8,8]},"components":[{"type":"Image"}]},
    {"name":"Spark2","transform":{"type":"RectTransform","sizeDelta":[8,8]},"components":[{"type":"Image"}]},
    {"name":"Spark3","transform":{"type":"RectTransform","sizeDelta":[8,8]},"components":[{"type":"Image"}]}]})";

std::shared_ptr<engine::ObjectTemplate> Effect() {
  shell::Install();
  std::string error;
  auto t = engine::ObjectTemplate::Parse(kEffect, "Burst", &error);
  if (!t) std::abort();
  return t;
}

// Each timed round shows and drops kPerRound effects; a frame between rounds (not timed)
// clears what the engine keeps per frame (the timed returns each enable schedules), as a
// game's frames would.
constexpr int kPerRound = 64;

void BM_InstantiateAndDestroy(benchmark::State& state) {
  engine::Engine e;
  auto tmpl = Effect();
  for (auto _ : state) {
    for (int i = 0; i < kPerRound; ++i) {
      engine::SceneObject* go = tmpl->Instantiate();
      benchmark::DoNotOptimize(go);
      engine::DestroyImmediate(go);
    }
    state.PauseTiming();
    e.Step(0.016f);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPerRound);
}
BENCHMARK(BM_InstantiateAndDestroy)->Unit(benchmark::kMicrosecond);

void BM_PooledGetAndReturn(benchmark::State& state) {
  engine::Engine e;
  auto tmpl = Effect();
  engine::SceneObject* root = e.scene().Create("ObjectPool");
  Tessel::SceneObjectPool pool("Burst", tmpl, 4, 8, root->transform(), false);
  for (auto _ : state) {
    for (int i = 0; i < kPerRound; ++i) {
      engine::SceneObject* go = pool.NextAvailableObject();
      benchmark::DoNotOptimize(go);
      pool.ReturnObjectToPool("Burst", go);
    }
    state.PauseTiming();
    e.Step(0.016f);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPerRound);
}
BENCHMARK(BM_PooledGetAndReturn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
