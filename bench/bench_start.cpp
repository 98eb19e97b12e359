// The start of `cove run` on the demo, whole processes: from exec to Game.OnInitOK with the
// data directory up to date (the server offers the version it holds, nothing to fetch; a
// --script that returns at once ends the run), its CPU time (user + system) and peak RSS,
// beside the process floor: `cove --version` of the same program, which loads the same
// libraries and does nothing. Five runs each, alternating, after a warm-up; medians printed.
// Goals: 30 ms of CPU, 40 MiB. Needs the demo packed by the build (build/demo).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "serve/dev_server.h"
#include "engine/io/files.h"

namespace fs = std::filesystem;

namespace {

struct Usage {
  double cpuMs = 0;
  double peakMiB = 0;
  int status = -1;
};

// Runs the command (no shell) with its output thrown away; its own rusage.
Usage Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage ru{};
  ::wait4(pid, &status, 0, &ru);
  Usage u;
  u.cpuMs = (static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3) +
            static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
  u.peakMiB = static_cast<double>(ru.ru_maxrss) / 1024.0;
  u.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return u;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  const fs::path build = COVE_BINARY_DIR;
  const std::string cove = (build / "cove").string();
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
  if (Usage first = Run(start); first.status != 0) {
    std::printf("start: the first start failed (status %d)\n", first.status);
    return 1;
  }
  Run(start);
  Run(floor);
  std::vector<double> cpu, peak, floorCpu, floorPeak;
  for (int i = 0; i < 5; ++i) {
    const Usage s = Run(start), f = Run(floor);
    cpu.push_back(s.cpuMs);
    peak.push_back(s.peakMiB);
    floorCpu.push_back(f.cpuMs);
    floorPeak.push_back(f.peakMiB);
  }
  std::printf(
      "start to Game.OnInitOK, data directory up to date: %.1f ms CPU, peak RSS %.1f MiB (medians of 5; goals 30 ms, "
      "40 MiB) | process floor (cove --version): %.1f ms CPU, %.1f MiB\n",
      Median(cpu), Median(peak), Median(floorCpu), Median(floorPeak));
  server.Stop();
  fs::remove_all(tmp);
  return 0;
}
