// The start of `cove run` on the demo, whole processes: from exec to Game.OnInitOK with the
// data directory up to date (the server offers the version it holds, nothing to fetch; a
// --script that returns at once ends the run), its CPU time (user + system) and peak RSS,
// beside the process floor: `cove --version` of the same program, which loads the same
// libraries and does nothing. Five runs each, alternating, after a warm-up; medians printed.
// Goals: 30 ms of CPU, 40 MiB. Needs the demo packed by the build (build/demo).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/process_runs.h"
#include "engine/io/files.h"
#include "serve/dev_server.h"

namespace fs = std::filesystem;
using bench_support::RunPairs;
using bench_support::RunProcess;

int main() {
  const fs::path build = COVE_BINARY_DIR;
  const char* other = std::getenv("COVE_BENCH_COVE");  // another build of cove (an older one, say)
  const std::string cove = other ? other : (build / "cove").string();
  const fs::path demo = build / "demo";
  if (!fs::exists(demo / "v1001/server") || !fs::exists(demo / "v1000/package")) {
    std::printf("start: the demo is not packed (build the target cove_demo_content)\n");
    return 0;
  }
  const fs::path tmp = fs::temp_directory_path() / ("cove-bench-start-" + std::to_string(::getpid()));
  fs::create_directories(tmp);
  const std::string quit = (tmp / "quit.lua").string();
  engine::WriteFileAtomic(quit, "return\n");
  serve::DevServerOptions o;
  o.root = demo / "v1001/server";
  o.accessLog = false;
  serve::DevServer server(o);
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Start()) + "/";
  const std::vector<std::string> start = {cove,           "run",
                                          "--package",    (demo / "v1000/package").string(),
                                          "--data",       (tmp / "data").string(),
                                          "--persistent", (tmp / "persistent").string(),
                                          "--server",     url,
                                          "--headless",   "--yes",
                                          "--script",     quit,
                                          "--log-level",  "error"};
  const std::vector<std::string> floor = {cove, "--version"};
  // The first start unpacks and updates; from then on the data directory is up to date.
  if (const int status = RunProcess(start).status; status != 0) {
    std::printf("start: the first start failed (status %d)\n", status);
    return 1;
  }
  const bench_support::PairFigures f = RunPairs(start, floor);
  if (!f.failed.empty()) {
    std::printf("start: %s\n", f.failed.c_str());
    return 1;
  }
  std::printf(
      "start to Game.OnInitOK, data directory up to date: %.1f ms CPU, peak RSS %.1f MiB (medians of 5; goals 30 ms, "
      "40 MiB) | process floor (cove --version): %.1f ms CPU, %.1f MiB\n",
      f.a.cpuS * 1e3, f.a.peakMiB, f.b.cpuS * 1e3, f.b.peakMiB);
  server.Stop();
  fs::remove_all(tmp);
  return 0;
}
