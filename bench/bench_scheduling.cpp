// Events and timers under load: one trigger reaching 1 000 listeners, and 10 000 timers that
// fall due in the same frame (engine-polled KvTimers and update-driven one-time countdowns).
#include <benchmark/benchmark.h>

#include <any>
#include <vector>

#include "engine/core/engine.h"
#include "scheduling/continuation.h"
#include "scheduling/kv_event_controller.h"
#include "scheduling/kv_timer_manager.h"
#include "scheduling/one_time_timer_manager.h"

namespace {

void BM_TriggerWith1000Listeners(benchmark::State& state) {
  KvEventController events;
  int64_t sum = 0;
  for (int i = 0; i < 1000; ++i) events.AddEventListener("hit", [&sum](int v) { sum += v; });
  for (auto _ : state) events.TriggerEvent("hit", 1);
  benchmark::DoNotOptimize(sum);
  state.counters["listeners"] = 1000;
  state.counters["ns/listener"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1000,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TriggerWith1000Listeners)->Unit(benchmark::kMicrosecond);

// Frame time with 10 000 KvTimers firing in it (the engine frame has only the manager).
void BM_Frame10kKvTimersDue(benchmark::State& state) {
  engine::Engine e;
  auto* timers = e.scene().Create("GameManager")->AddComponent<KvTimerManager>();
  e.Step(0.016f);
  int64_t fired = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 10000; ++i) timers->SetTimer(0, [&fired](const std::any&) { ++fired; });
    state.ResumeTiming();
    e.Step(0.016f);
  }
  if (fired != static_cast<int64_t>(state.iterations()) * 10000) state.SkipWithError("timers did not all fire");
  state.counters["timers"] = 10000;
}
BENCHMARK(BM_Frame10kKvTimersDue)->Unit(benchmark::kMicrosecond);

// The same 10 000 timers polled while none is due yet: the standing cost per frame.
void BM_Frame10kKvTimersPending(benchmark::State& state) {
  engine::Engine e;
  auto* timers = e.scene().Create("GameManager")->AddComponent<KvTimerManager>();
  for (int i = 0; i < 10000; ++i) timers->SetTimer(1e9f, [](const std::any&) {});
  e.Step(0.016f);
  for (auto _ : state) e.Step(0.016f);
  state.counters["timers"] = 10000;
}
BENCHMARK(BM_Frame10kKvTimersPending)->Unit(benchmark::kMicrosecond);

void BM_Update10kOneTimeTimersDue(benchmark::State& state) {
  ControlFlow::OneTimeTimerManager manager;
  int64_t fired = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 10000; ++i) manager.Start(0, [&fired] { ++fired; });
    state.ResumeTiming();
    manager.Update();
  }
  benchmark::DoNotOptimize(fired);
  state.counters["timers"] = 10000;
}
BENCHMARK(BM_Update10kOneTimeTimersDue)->Unit(benchmark::kMicrosecond);

// One signal call resuming 1 000 waiting continuations, each finishing its routine.
ControlFlow::SteppedRoutine WaitOnce(ControlFlow::OneTimeSignal<> signal) {
  co_yield ControlFlow::Continuation::WaitForSignal(signal);
}

void BM_SignalResumes1000Continuations(benchmark::State& state) {
  ControlFlow::OneTimeSignal<> signal;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 1000; ++i) ControlFlow::Continuation::Start(WaitOnce(signal));
    state.ResumeTiming();
    signal.Call();
  }
  state.counters["continuations"] = 1000;
}
BENCHMARK(BM_SignalResumes1000Continuations)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
