#pragma once
// Google Benchmark main for programs that measure our code beside an anchor (a well-known
// library doing the same work): five repetitions of every benchmark, interleaved at random so
// the machine's drift falls on both sides alike, then one line per pair with the ratio of
// their medians, all from this one run. Flags given on the command line win over these.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench_support {

struct Ratio {
  std::string ours;  // benchmark names as printed (with their arguments)
  std::string anchor;
  std::string what;  // the goal, e.g. "<= 1.5x"
};

// Prints as the console reporter does (in colour on a terminal) and keeps each benchmark's
// median real time.
class MedianKeeper : public benchmark::ConsoleReporter {
 public:
  MedianKeeper() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        medians[r.run_name.str()] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> medians;
};

inline int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  std::vector<char*> args(argv, argv + argc);
  std::string reps = "--benchmark_repetitions=5", interleave = "--benchmark_enable_random_interleaving=true",
              aggregates = "--benchmark_report_aggregates_only=true";
  // Ours first: the command line's own flags come after and win.
  args.insert(args.begin() + 1, {reps.data(), interleave.data(), aggregates.data()});
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  MedianKeeper keeper;
  benchmark::RunSpecifiedBenchmarks(&keeper);
  benchmark::Shutdown();
  for (const Ratio& r : ratios) {
    auto a = keeper.medians.find(r.ours), b = keeper.medians.find(r.anchor);
    if (a == keeper.medians.end() || b == keeper.medians.end()) continue;  // filtered out
    std::printf("ratio %s / %s = %.2fx (medians; goal %s)\n", r.ours.c_str(), r.anchor.c_str(), a->second / b->second,
                r.what.c_str());
  }
  return 0;
}

}  // namespace bench_support
