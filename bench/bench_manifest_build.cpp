// The packer's manifest build on stacked diamonds (top_i -> l_i, r_i -> top_i+1), whose
// number of dependency paths doubles with each level: the build must grow with the number
// of bundles, not of paths.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "engine/content/bundle_manifest.h"

namespace {

void BM_BuildDiamonds(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  std::map<std::string, std::vector<std::string>> direct;
  std::vector<std::string> order;
  auto top = [](int i) { return "top_" + std::to_string(i); };
  for (int i = 0; i < depth; ++i) {
    std::string l = "l_" + std::to_string(i), r = "r_" + std::to_string(i);
    direct[top(i)] = {l, r};
    direct[l] = {top(i + 1)};
    direct[r] = {top(i + 1)};
    for (const std::string& n : {top(i), l, r}) order.push_back(n);
  }
  direct[top(depth)] = {};
  order.push_back(top(depth));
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
