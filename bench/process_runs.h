#pragma once
// Whole processes measured from outside, for the benchmarks whose figure is a program's run
// beside an anchor program's: each started with its output thrown away, its wall time taken
// around it and its CPU time and peak memory from the kernel's accounting of the finished
// process (a shell's includes the pipeline it waited for). Pairs run in turn, A B A B ...,
// after one warm-up pair, so the machine's drift falls on both alike; the figures are medians
// and each ratio the median of the pairs' ratios.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace bench_support {

struct ProcessRun {
  double wallS = 0, cpuS = 0, peakMiB = 0;
  int status = -1;  // the exit status; -1: it did not start or was killed
  bool ok() const { return status == 0; }
};

inline ProcessRun RunProcess(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
  ProcessRun r;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &io, nullptr, args.data(), environ) == 0) {
    int status = 0;
    struct rusage use {};
    if (wait4(pid, &status, 0, &use) == pid) {
      r.wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      r.cpuS = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
               static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
      r.peakMiB = static_cast<double>(use.ru_maxrss) / 1024;
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  posix_spawn_file_actions_destroy(&io);
  return r;
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The medians of one side's runs.
struct ProcessFigures {
  double wallS = 0, cpuS = 0, peakMiB = 0;
};

struct PairFigures {
  ProcessFigures a, b;
  double wallRatio = 0, cpuRatio = 0;  // a / b, the median of the pairs'
  std::string failed;                  // which side failed, when one did
};

// `pairs` runs of A and B in turn after a warm-up pair; `before` runs ahead of every run of
// either, untimed (a data directory put back as it was, say).
inline PairFigures RunPairs(const std::vector<std::string>& a, const std::vector<std::string>& b, int pairs = 5,
                            const std::function<void()>& before = {}) {
  auto run = [&](const std::vector<std::string>& argv) {
    if (before) before();
    return RunProcess(argv);
  };
  PairFigures f;
  run(a);
  run(b);
  std::vector<double> wall[2], cpu[2], peak[2], wallRatio, cpuRatio;
  for (int i = 0; i < pairs; ++i) {
    const ProcessRun ra = run(a), rb = run(b);
    if (!ra.ok() || !rb.ok()) {
      f.failed = (ra.ok() ? b[0] : a[0]) + " ended with status " + std::to_string(ra.ok() ? rb.status : ra.status);
      return f;
    }
    for (int side = 0; side < 2; ++side) {
      const ProcessRun& r = side == 0 ? ra : rb;
      wall[side].push_back(r.wallS);
      cpu[side].push_back(r.cpuS);
      peak[side].push_back(r.peakMiB);
    }
    wallRatio.push_back(ra.wallS / rb.wallS);
    cpuRatio.push_back(ra.cpuS / rb.cpuS);
  }
  f.a = {Median(wall[0]), Median(cpu[0]), Median(peak[0])};
  f.b = {Median(wall[1]), Median(cpu[1]), Median(peak[1])};
  f.wallRatio = Median(wallRatio);
  f.cpuRatio = Median(cpuRatio);
  return f;
}

}  // namespace bench_support
