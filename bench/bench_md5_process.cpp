// A one-off MD5 of a 128 MB file as whole processes, each program's start included: `cove
// exec` running a script that prints Util.md5file of the file, against `md5sum` of it, the
// file in the page cache. Five pairs in turn after a warm-up; medians, and the ratio the goal
// is on (md5sum's time over ours, >= 1.0x). Beside them the same two on an empty file: what
// each program's start costs. COVE_BENCH_COVE=PATH measures another build of cove instead.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/process_runs.h"

namespace fs = std::filesystem;
using bench_support::PairFigures;
using bench_support::RunPairs;

namespace {

void WriteRandom(const fs::path& file, size_t size) {
  std::ofstream out(file, std::ios::binary);
  std::mt19937_64 rng(128);
  std::vector<uint64_t> block(size_t{1} << 17);
  for (size_t written = 0; written < size; written += block.size() * 8) {
    for (auto& w : block) w = rng();
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
  }
}

}  // namespace

int main() {
  const char* other = std::getenv("COVE_BENCH_COVE");
  const std::string cove = other ? other : COVE_BINARY_DIR "/cove";
  const fs::path tmp = fs::temp_directory_path() / ("cove-bench-md5-process-" + std::to_string(::getpid()));
  fs::create_directories(tmp);
  const std::string file = (tmp / "128MB.bin").string(), empty = (tmp / "empty.bin").string(),
                    script = (tmp / "md5.lua").string();
  WriteRandom(file, size_t{128} << 20);
  std::ofstream(empty).close();
  std::ofstream(script) << "print(Util.md5file(arg[1]))\n";

  auto ours = [&](const std::string& f) {
    return std::vector<std::string>{cove, "exec", "--log-level", "error", script, f};
  };
  const PairFigures hash = RunPairs(ours(file), {"md5sum", file});
  const PairFigures start = RunPairs(ours(empty), {"md5sum", empty});
  if (!hash.failed.empty() || !start.failed.empty()) {
    std::printf("md5 process: %s\n", (hash.failed.empty() ? start.failed : hash.failed).c_str());
    fs::remove_all(tmp);
    return 1;
  }
  std::printf(
      "one-off MD5 of 128 MB, whole processes: cove exec Util.md5file %.3f s (%.3f s CPU, %.1f MiB) | md5sum %.3f s "
      "(%.3f s CPU, %.1f MiB) | md5sum/ours %.2fx wall, %.2fx CPU (medians of 5 pairs; goal >= 1.0x) | their starts "
      "alone (an empty file): %.1f ms, %.1f ms wall\n",
      hash.a.wallS, hash.a.cpuS, hash.a.peakMiB, hash.b.wallS, hash.b.cpuS, hash.b.peakMiB, 1 / hash.wallRatio,
      1 / hash.cpuRatio, start.a.wallS * 1e3, start.b.wallS * 1e3);
  fs::remove_all(tmp);
  return 0;
}
