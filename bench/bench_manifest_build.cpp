// The packer's manifest build on stacked diamonds, whose number of dependency paths doubles
// with each level: the build must grow with the number of bundles, not of paths.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "engine/content/bundle_manifest.h"
#include "tests/support/diamond_graph.h"

namespace {

void BM_BuildDiamonds(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  std::vector<std::string> order;
  const auto direct = testing_support::DiamondGraph(depth, order);
  for (auto _ : state) {
    std::string error;
    auto m = engine::AssetBundleManifest::Build(order, direct, {}, &error);
    if (!m) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(m);
  }
  state.counters["bundles"] = static_cast<double>(order.size());
}
BENCHMARK(BM_BuildDiamonds)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
