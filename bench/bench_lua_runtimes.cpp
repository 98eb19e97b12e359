// The two Lua runtimes side by side, as whole processes: this build's cove and the other
// runtime's (`./cove build --lua 5.4`, or `--luajit`, builds it in its own folder beside this
// one; COVE_BENCH_OTHER_COVE=PATH names another). Each figure is the median of five runs in
// turn after a warm-up pair, and each ratio the median of the pairs' ratios:
//   - the pure-Lua workload (bench/lua/pure_lua_workload.lua: method calls on a class
//     hierarchy, tables, strings, closures), `cove exec`'d;
//   - a frame of the demo with its scripts: `cove run` on the demo's package (headless, on the
//     fixed time step, its content server unreachable, so the installed content), the CPU time
//     of 240 frames less that of 60, per frame (the login panel, the main panel's widgets, the
//     chat, the match and their scripts; the frames are paced, so the wall time says nothing).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/process_runs.h"
#include "engine/io/files.h"
#include "lua/compat.h"

namespace fs = std::filesystem;
using bench_support::RunPairs;
using bench_support::RunProcess;

namespace {

struct Build {
  std::string cove, package, runtime;
};

const char* RuntimeName(bool luajit) { return luajit ? "LuaJIT 2.1" : "Lua 5.4"; }

// The other runtime's build: named, or the first folder beside this one whose cove runs it
// (a probe script tells by its exit status).
bool FindOther(const fs::path& tmp, Build& other) {
  const std::string probe = (tmp / "probe.lua").string();
  engine::WriteFileAtomic(probe, "os.exit(jit and 10 or 11)\n");
  const int wanted = lua::kLuaJit ? 11 : 10;
  std::vector<fs::path> candidates;
  if (const char* named = std::getenv("COVE_BENCH_OTHER_COVE")) {
    candidates.push_back(fs::path(named).parent_path());
  } else {
    for (const char* folder : {"build", "build-luajit", "build-lua5.4"})
      if (fs::path(COVE_SOURCE_DIR) / folder != fs::path(COVE_BINARY_DIR))
        candidates.push_back(fs::path(COVE_SOURCE_DIR) / folder);
  }
  for (const fs::path& dir : candidates) {
    const fs::path cove = dir / "cove";
    if (!fs::exists(cove) || RunProcess({cove.string(), "exec", probe}).status != wanted) continue;
    other = {cove.string(), (dir / "demo/v1000/package").string(), RuntimeName(!lua::kLuaJit)};
    return true;
  }
  return false;
}

std::vector<std::string> DemoRun(const Build& b, const fs::path& tmp, int frames) {
  const fs::path data = tmp / (b.runtime == RuntimeName(true) ? "luajit" : "lua54");
  return {b.cove,         "run",
          "--package",    b.package,
          "--data",       (data / "data").string(),
          "--persistent", (data / "persistent").string(),
          "--server",     "http://127.0.0.1:1/",
          "--headless",   "--fixed-step",
          "--frames",     std::to_string(frames),
          "--log-level",  "off"};
}

}  // namespace

int main() {
  const fs::path tmp = fs::temp_directory_path() / ("cove-bench-runtimes-" + std::to_string(::getpid()));
  fs::create_directories(tmp);
  const Build self{(fs::path(COVE_BINARY_DIR) / "cove").string(),
                   (fs::path(COVE_BINARY_DIR) / "demo/v1000/package").string(), RuntimeName(lua::kLuaJit)};
  Build other;
  if (!FindOther(tmp, other)) {
    std::printf("runtimes: no build of cove on %s beside this one (./cove build %s builds it)\n",
                RuntimeName(!lua::kLuaJit), lua::kLuaJit ? "--lua 5.4" : "--luajit");
    fs::remove_all(tmp);
    return 0;
  }
  // Ratios are LuaJIT's over Lua 5.4's, whichever side this build is.
  const Build& jit = lua::kLuaJit ? self : other;
  const Build& puc = lua::kLuaJit ? other : self;

  const std::string workload = std::string(COVE_SOURCE_DIR) + "/bench/lua/pure_lua_workload.lua";
  const bench_support::PairFigures w = RunPairs({jit.cove, "exec", workload}, {puc.cove, "exec", workload});
  if (!w.failed.empty()) {
    std::printf("runtimes: the pure-Lua workload failed: %s\n", w.failed.c_str());
    return 1;
  }
  std::printf(
      "pure-Lua workload, whole process (medians of 5): %s %.2f s wall, %.2f s CPU, %.1f MiB | %s %.2f s wall, "
      "%.2f s CPU, %.1f MiB | LuaJIT / Lua 5.4: %.2fx wall, %.2fx CPU\n",
      jit.runtime.c_str(), w.a.wallS, w.a.cpuS, w.a.peakMiB, puc.runtime.c_str(), w.b.wallS, w.b.cpuS, w.b.peakMiB,
      w.wallRatio, w.cpuRatio);

  for (const Build* b : {&jit, &puc}) {
    if (!fs::exists(b->package)) {
      std::printf("runtimes: the demo is not packed in %s (build the target cove_demo_content)\n", b->package.c_str());
      return 0;
    }
  }
  const int shortRun = 60, longRun = 240;
  const bench_support::PairFigures few = RunPairs(DemoRun(jit, tmp, shortRun), DemoRun(puc, tmp, shortRun));
  const bench_support::PairFigures many = RunPairs(DemoRun(jit, tmp, longRun), DemoRun(puc, tmp, longRun));
  if (!few.failed.empty() || !many.failed.empty()) {
    std::printf("runtimes: a run of the demo failed: %s\n", (few.failed + many.failed).c_str());
    return 1;
  }
  const double frames = longRun - shortRun;
  const double jitFrame = (many.a.cpuS - few.a.cpuS) / frames * 1e3,
               pucFrame = (many.b.cpuS - few.b.cpuS) / frames * 1e3;
  std::printf(
      "a frame of the demo with its scripts, CPU (frames %d to %d, medians of 5): %s %.2f ms | %s %.2f ms | "
      "LuaJIT / Lua 5.4: %.2fx\n",
      shortRun, longRun, jit.runtime.c_str(), jitFrame, puc.runtime.c_str(), pucFrame, jitFrame / pucFrame);
  fs::remove_all(tmp);
  return 0;
}
