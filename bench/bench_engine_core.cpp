// Frame cost of the engine core: many components with an empty per-frame hook, and many
// routines waiting one frame each.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"

namespace {

struct Empty : engine::Component {
  void OnUpdate() override {}
};

void BM_FrameWith10kComponents(benchmark::State& state) {
  engine::Engine e;
  for (int i = 0; i < 10000; ++i) e.scene().Create("o")->AddComponent<Empty>();
  e.Step(0.016f);  // starts
  for (auto _ : state) e.Step(0.016f);
  state.counters["components"] = 10000;
}
BENCHMARK(BM_FrameWith10kComponents)->Unit(benchmark::kMicrosecond);

engine::Routine WaitForever() {
  for (;;) co_await engine::NextFrame{};
}

void BM_FrameWith10kRoutines(benchmark::State& state) {
  engine::Engine e;
  auto* host = e.scene().Create("host")->AddComponent<Empty>();
  for (int i = 0; i < 10000; ++i) host->StartRoutine(WaitForever());
  e.Step(0.016f);
  for (auto _ : state) e.Step(0.016f);
  state.counters["routines"] = 10000;
}
BENCHMARK(BM_FrameWith10kRoutines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
