// Downloads on loopback through TmqWebClient, side by side with the curl command line in the
// same run: one 256 MB file (MB/s) and 2 000 files of 4 KB one after another (files/s), from
// the dev server (`cove serve`) and, when nginx is on PATH, from an nginx started here on a
// loopback port with a temporary configuration. Goal: single-file throughput >= 0.9x curl.
//
// Files are generated in a temporary folder at start and removed at the end.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "serve/dev_server.h"
#include "tests/support/loopback_nginx.h"
#include "update/calculagraph.h"
#include "update/tmq_web_client.h"

namespace fs = std::filesystem;

namespace {

// 256 << 20 is 268,435,456 bytes, a whole number of the 1 MiB blocks that GenerateTree writes.
constexpr size_t kBigSize = 256u << 20;
constexpr int kSmallCount = 2000;
constexpr size_t kSmallSize = 4096;

fs::path g_root;                        // served tree: big.bin, small/NNNN.bin
fs::path g_out;                         // download targets
// Filled by Record and read by PrintSummary, so both must spell the keys alike, such as
// "big/curl/nginx".
std::map<std::string, double> g_rates;  // "<what>/<server>" -> MB/s or files/s
std::mutex g_ratesMutex;

// Pads to four digits, so 7 gives small/0007.bin. The same relative name serves for the source
// file, the URL and the download target.
std::string SmallName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "small/%04d.bin", i);
  return name;
}

// The seed is fixed, so each run serves the same bytes, and random words leave nothing for
// compression to gain.
void GenerateTree() {
  fs::create_directories(g_root / "small");
  std::mt19937_64 rng(7);
  {
    std::ofstream out(g_root / "big.bin", std::ios::binary);
    // 1 << 17 words of 8 bytes make a 1 MiB block, refilled for each of the 256 writes.
    std::vector<uint64_t> block(1 << 17);
    for (size_t written = 0; written < kBigSize; written += block.size() * 8) {
      for (auto& w : block) w = rng();
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
    }
  }
  std::vector<uint64_t> small(kSmallSize / 8);
  for (int i = 0; i < kSmallCount; ++i) {
    for (auto& w : small) w = rng();
    std::ofstream out(g_root / SmallName(i), std::ios::binary);
    out.write(reinterpret_cast<const char*>(small.data()), static_cast<std::streamsize>(kSmallSize));
  }
  // curl does not create missing folders for its output files here, so the target folder must
  // exist before the first transfer.
  fs::create_directories(g_out / "small");
}

// One download through TmqWebClient, as the update worker drives it: progress restarts the
// watchdog, completion wakes the waiting thread.
struct Waiter {
  // Guards done and error, which the completion handler writes and the waiting thread reads.
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  std::string error;
};

// Turns the asynchronous download into a blocking call. The handlers hold references to this
// call's local Waiter, so it must not return before completion has been signalled. An empty error
// means success.
bool Download(TmqWebClient& client, const std::shared_ptr<Calculagraph>& watchdog, const std::string& url,
              const std::string& file, std::string& error) {
  Waiter w;
  client.DownloadProgressChanged = [&](const DownloadProgressChangedEventArgs&) { watchdog->Reset(); };
  client.DownloadFileCompleted = [&](const AsyncCompletedEventArgs& a) {
    std::lock_guard lock(w.mu);
    w.error = a.Error;
    w.done = true;
    // Notifying with the lock held keeps the waiter from returning, and destroying the condition
    // variable, while it is still in use here.
    w.cv.notify_all();
  };
  client.DownloadFileAsync(url, file);
  std::unique_lock lock(w.mu);
  // The predicate covers a completion that arrives before the wait begins, as well as spurious
  // wakeups.
  w.cv.wait(lock, [&] { return w.done; });
  error = w.error;
  return error.empty();
}

// After a 256 MB write, flush it out so its writeback does not land on the next measurement.
void Settle(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
  ::sync();
}

// A later run under the same key replaces the earlier rate, so with repetitions the summary shows
// the last one.
void Record(const std::string& key, double rate) {
  std::lock_guard lock(g_ratesMutex);
  g_rates[key] = rate;
}

using Clock = std::chrono::steady_clock;

// The clock starts after the client is built and is read before it is destroyed, so the recorded
// rate covers the transfer alone. A failed download returns before Record and leaves no rate for
// the summary.
void BM_TmqWebClientBigFile(benchmark::State& state, std::string server, std::string base) {
  auto watchdog = Calculagraph::Create(0);
  double seconds = 0;
  for (auto _ : state) {
    TmqWebClient client(10);
    std::string error;
    auto t0 = Clock::now();
    if (!Download(client, watchdog, base + "big.bin", (g_out / "big.bin").string(), error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  Settle(g_out / "big.bin");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigSize));
  // MB here means 2^20 bytes: five iterations move 1280 MB, which in 2 seconds gives 640 MB/s.
  double mbps = static_cast<double>(state.iterations() * kBigSize) / (1 << 20) / seconds;
  state.counters["MB/s"] = mbps;
  Record("big/tmq/" + server, mbps);
}

void BM_CurlBigFile(benchmark::State& state, std::string server, std::string base) {
  // With -f an HTTP error gives a non-zero exit status, so an error page is not timed as a
  // download; -sS hides the progress meter but keeps error messages.
  std::string cmd = "curl -sSf -o '" + (g_out / "big-curl.bin").string() + "' '" + base + "big.bin'";
  double seconds = 0;
  for (auto _ : state) {
    // The time includes starting the shell and the curl process.
    auto t0 = Clock::now();
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("curl failed");
      return;
    }
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  Settle(g_out / "big-curl.bin");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigSize));
  double mbps = static_cast<double>(state.iterations() * kBigSize) / (1 << 20) / seconds;
  state.counters["MB/s"] = mbps;
  Record("big/curl/" + server, mbps);
}

// One iteration is all 2000 files in sequence. Unlike the big-file run, the time includes making
// and destroying the clients.
void BM_TmqWebClientSmallFiles(benchmark::State& state, std::string server, std::string base) {
  auto watchdog = Calculagraph::Create(0);
  double seconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < kSmallCount; ++i) {
      // A new client per file, as the worker makes one per transfer.
      TmqWebClient client(10);
      std::string error;
      if (!Download(client, watchdog, base + SmallName(i), (g_out / SmallName(i)).string(), error)) {
        state.SkipWithError(error.c_str());
        return;
      }
    }
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  double fps = static_cast<double>(state.iterations() * kSmallCount) / seconds;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSmallCount));
  state.counters["files/s"] = fps;
  Record("small/tmq/" + server, fps);
}

// One curl process for all files: it reuses its connection, one transfer after another
// (or five at a time with `parallel`).
void BM_CurlSmallFiles(benchmark::State& state, std::string server, std::string base, bool parallel) {
  // Each url line in the list is paired with the output line after it. The inner scope closes the
  // stream, so the list is fully written before curl reads it with -K.
  fs::path list = g_out / ("curl-" + server + ".cfg");
  {
    std::ofstream cfg(list);
    for (int i = 0; i < kSmallCount; ++i)
      cfg << "url = \"" << base << SmallName(i) << "\"\noutput = \"" << (g_out / SmallName(i)).string() << "\"\n";
  }
  std::string cmd = "curl -sSf --no-progress-meter " + std::string(parallel ? "--parallel --parallel-max 5 " : "") +
                    "-K '" + list.string() + "'";
  double seconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("curl failed");
      return;
    }
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  double fps = static_cast<double>(state.iterations() * kSmallCount) / seconds;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSmallCount));
  state.counters["files/s"] = fps;
  Record(std::string(parallel ? "small/curl5/" : "small/curl/") + server, fps);
}

// base must end in a slash, because file names are appended to it directly. Real time is used
// since the work happens largely in other threads or processes, which the CPU time of the
// benchmark thread would miss. Iterations are fixed to bound the run: five big files, or three
// rounds of 2000 small ones, per benchmark.
void Register(const std::string& server, const std::string& base) {
  benchmark::RegisterBenchmark(("TmqWebClient_256MB/" + server).c_str(), BM_TmqWebClientBigFile, server, base)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(5);
  benchmark::RegisterBenchmark(("curl_256MB/" + server).c_str(), BM_CurlBigFile, server, base)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(5);
  benchmark::RegisterBenchmark(("TmqWebClient_2000x4KB/" + server).c_str(), BM_TmqWebClientSmallFiles, server, base)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(3);
  benchmark::RegisterBenchmark(("curl_2000x4KB/" + server).c_str(), BM_CurlSmallFiles, server, base, false)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(3);
  benchmark::RegisterBenchmark(("curl_2000x4KB_5parallel/" + server).c_str(), BM_CurlSmallFiles, server, base, true)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(3);
}

// A rate that was never recorded, because its benchmark was filtered out or failed, reads as 0
// through operator[], and a ratio with a zero divisor prints as 0.00x. For example, 900 against
// 1000 MB/s prints 0.90x. The small-file ratio compares with sequential curl, not with the
// five-at-a-time run.
void PrintSummary(const std::vector<std::string>& servers) {
  std::printf("\n%-8s %14s %14s %7s   %14s %14s %14s %7s\n", "server", "256MB tmq", "256MB curl", "ratio", "4KB tmq",
              "4KB curl", "4KB curl x5", "ratio");
  for (const std::string& s : servers) {
    double bt = g_rates["big/tmq/" + s], bc = g_rates["big/curl/" + s];
    double st = g_rates["small/tmq/" + s], sc = g_rates["small/curl/" + s], s5 = g_rates["small/curl5/" + s];
    std::printf("%-8s %9.0f MB/s %9.0f MB/s %6.2fx   %6.0f files/s %6.0f files/s %6.0f files/s %6.2fx\n", s.c_str(), bt,
                bc, bc > 0 ? bt / bc : 0.0, st, sc, s5, sc > 0 ? st / sc : 0.0);
  }
  std::printf("goal: single-file throughput at least 0.9x curl's\n");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // mkdtemp replaces the X characters in place, so this has to be a writable array.
  char tmpl[] = "/tmp/cove-bench-download-XXXXXX";
  if (!::mkdtemp(tmpl)) {
    std::perror("mkdtemp");
    return 1;
  }
  fs::path tmp = tmpl;
  // mkdtemp makes the folder accessible to its owner alone; this lets a server process running
  // under another user reach the tree.
  fs::permissions(tmp, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);
  g_root = tmp / "server";
  g_out = tmp / "out";
  std::fprintf(stderr, "generating %zu MB and %d x %zu B in %s\n", kBigSize >> 20, kSmallCount, kSmallSize,
               tmp.c_str());
  // The sync that follows writes the generated files out first, so their writeback does not slow
  // the first measurement.
  GenerateTree();
  ::sync();

  std::vector<std::string> servers;
  serve::DevServerOptions options;
  options.root = g_root;
  options.accessLog = false;
  serve::DevServer dev(options);
  dev.Start();
  servers.push_back("cove");
  // Benchmarks are registered at run time because the base URL comes from the running server.
  Register("cove", dev.BaseUrl());

  testing_support::Nginx nginx;
  // nginx is listed and registered only once it has started, so without it the summary has no
  // empty row.
  if (nginx.Start(tmp / "nginx", g_root)) {
    servers.push_back("nginx");
    Register("nginx", "http://127.0.0.1:" + std::to_string(nginx.port()) + "/");
  } else {
    std::fprintf(stderr, "nginx not available: only the dev server is measured\n");
  }

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary(servers);

  // Both servers stop before the tree they serve is deleted.
  nginx.Stop();
  dev.Stop();
  std::error_code ec;
  // The error code overload keeps a failed cleanup from throwing after the results are printed.
  fs::remove_all(tmp, ec);
  return 0;
}
