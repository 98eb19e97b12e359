// Util.md5file on a 256 MB file in the page cache, side by side with md5sum in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "framework/util.h"

namespace {

// Times hashing one shared pseudo-random file in process and through a shell command. TestFile
// makes the file on first use and leaves it in the temporary directory, so later runs can reuse
// it. The command's time includes starting a shell and md5sum in each iteration.
constexpr size_t kSize = 256u << 20;

const std::string& TestFile() {
  static const std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() / "cove-bench-md5.bin").string();
    // Only the size is compared, so after changing the generator delete the old file by hand.
    if (!std::filesystem::exists(p) || std::filesystem::file_size(p) != kSize) {
      std::ofstream out(p, std::ios::binary);
      std::mt19937_64 rng(1);
      // 131,072 words of 8 bytes make 1 MiB, so 256 writes land exactly on kSize; a block that
      // overshot it would force a rebuild every run.
      std::vector<uint64_t> block(1 << 17);
      for (size_t written = 0; written < kSize; written += block.size() * 8) {
        for (auto& w : block) w = rng();
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
      }
    }
    // Warm the page cache.
    std::string cmd = "cat '" + p + "' > /dev/null";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "warming the cache failed\n");
    return p;
  }();
  return path;
}

void BM_UtilMd5file(benchmark::State& state) {
  engine::Engine e;
  const std::string& p = TestFile();
  for (auto _ : state) benchmark::DoNotOptimize(Tessel::Util::md5file(p));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_UtilMd5file)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Md5sumCommand(benchmark::State& state) {
  const std::string cmd = "md5sum '" + TestFile() + "' > /dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("md5sum failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
// Wall time, because the child's work is not in this process's CPU time.
BENCHMARK(BM_Md5sumCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
