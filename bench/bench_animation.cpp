// Animation curves and animators: 1 million evaluations of a 6-key curve (goal: under 30 ns
// each), the same over a looping curve, and one frame of 50 animators each driving position,
// rotation and colour of a sprite.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/content/object_template.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/animator.h"
#include "engine/render/curve.h"

namespace {

using namespace engine;

// The six keys lie between times 0 and 1, so the curve is one unit long and the given wrap mode
// decides what happens for times past the last key.
AnimationCurve SixKeys(WrapMode post) {
  AnimationCurve c(
      {{0, 0, 0, 2}, {0.2f, 0.5f, 1, 1}, {0.4f, 0.3f, -1, -1}, {0.6f, 0.9f, 0, 0}, {0.8f, 0.4f, 2, 2}, {1, 1, 0, 0}});
  c.postWrapMode = post;
  return c;
}

// Walks t from 0 across span in a million equal steps: a span of 1 covers the curve once in steps
// of 0.000001, a span of 7 goes round it seven times when it loops. Building the curve stays
// outside the timed loop.
void Evaluate(benchmark::State& state, WrapMode post, float span) {
  const AnimationCurve c = SixKeys(post);
  constexpr int kEvaluations = 1'000'000;
  const float step = span / kEvaluations;
  for (auto _ : state) {
    // t starts from 0 in each iteration, so every iteration evaluates the same times.
    float sum = 0, t = 0;
    for (int i = 0; i < kEvaluations; ++i, t += step) sum += c.Evaluate(t);
    // Without a use of the sum the compiler could drop the whole inner loop.
    benchmark::DoNotOptimize(sum);
  }
  // Seconds per evaluation (printed with its unit prefix: "12n" is 12 ns).
  state.counters["per_eval"] =
      benchmark::Counter(kEvaluations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Curve6KeysMillion(benchmark::State& state) { Evaluate(state, WrapMode::ClampForever, 1.0f); }
BENCHMARK(BM_Curve6KeysMillion)->Unit(benchmark::kMillisecond);

void BM_Curve6KeysMillionLooping(benchmark::State& state) { Evaluate(state, WrapMode::Loop, 7.0f); }
BENCHMARK(BM_Curve6KeysMillionLooping)->Unit(benchmark::kMillisecond);

// One looping clip of length 1 with four curves, played by the state of the same name; the
// SpriteRenderer is there for the color.a curve.
const char* kAnimated = R"({
  "name": "Actor", "components": [ { "type": "SpriteRenderer" }, { "type": "Animator",
    "clips": [ { "name": "walk", "loop": true, "length": 1, "curves": [
      { "property": "localPosition.x", "curve": { "preset": "easeInOut", "from": [0, 0], "to": [1, 3] } },
      { "property": "localPosition.y", "curve": { "keys": [[0, 0, 4, 4], [0.5, 1, 0, 0], [1, 0, -4, -4]] } },
      { "property": "localEulerAngles.z", "curve": { "preset": "linear", "from": [0, 0], "to": [1, 360] } },
      { "property": "color.a", "curve": { "preset": "linear", "from": [0, 1], "to": [1, 0.5] } } ] } ],
    "layers": [ { "states": [ { "name": "walk" } ] } ] } ]
})";

// The fifty objects are made before timing starts. Nothing is kept from Instantiate; the animators
// are collected afterwards from the roots of the scene.
void BM_FiftyAnimatorsFrame(benchmark::State& state) {
  Engine engine;
  std::string error;
  auto tmpl = ObjectTemplate::Parse(kAnimated, "Actor", &error);
  for (int i = 0; i < 50; ++i) tmpl->Instantiate();
  std::vector<Animator*> animators;
  for (SceneObject* o : engine.scene().Roots())
    if (auto* a = o->GetComponent<Animator>()) animators.push_back(a);
  // One iteration is one frame of all fifty animators, so the time reported is for the fifty
  // together. Their state carries over between iterations, and the clip of length 1 comes round
  // about every 60 iterations.
  for (auto _ : state)
    for (Animator* a : animators) a->Advance(1.0f / 60);
}
BENCHMARK(BM_FiftyAnimatorsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
