// An update that fetches a 256 MB file, as a whole `cove run` beside the command-line tools
// fetching and verifying the same file: `curl | tee | md5sum` (the update writes what it
// fetches and checks its MD5). Ours is the demo installed at version 1000 (its data directory
// unpacked and up to date, put back before each run) started against a server offering 1001,
// the same content with the 256 MB file added: the run starts, finds the new version, fetches
// and checks that file, starts the scripts up to Game.OnInitOK and ends (a --script that
// returns at once). nginx on loopback serves both (the dev server when nginx
// is missing). Five pairs in turn after a warm-up; medians, and the ratio the goal is on (the
// tools' time over ours, >= 0.9x). Needs the demo packed by the build (build/demo) and curl.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/process_runs.h"
#include "serve/dev_server.h"
#include "tests/support/loopback_nginx.h"

namespace fs = std::filesystem;
using bench_support::PairFigures;
using bench_support::RunPairs;
using bench_support::RunProcess;

namespace {

constexpr size_t kBig = size_t{256} << 20;
constexpr const char* kBigPath = "vrn_res/big.bin";  // in the manifest as the packer lists it

void WriteRandom(const fs::path& file, size_t size) {
  std::ofstream out(file, std::ios::binary);
  std::mt19937_64 rng(256);
  std::vector<uint64_t> block(size_t{1} << 17);
  for (size_t written = 0; written < size; written += block.size() * 8) {
    for (auto& w : block) w = rng();
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
  }
}

// A server for a tree on loopback: nginx, or the dev server without it.
struct Server {
  testing_support::Nginx nginx;
  std::unique_ptr<serve::DevServer> dev;
  std::string url, kind;

  Server(const fs::path& prefix, const fs::path& root) {
    if (nginx.Start(prefix, root)) {
      url = "http://127.0.0.1:" + std::to_string(nginx.port()) + "/";
      kind = "nginx";
      return;
    }
    serve::DevServerOptions o;
    o.root = root;
    o.accessLog = false;
    dev = std::make_unique<serve::DevServer>(o);
    url = "http://127.0.0.1:" + std::to_string(dev->Start()) + "/";
    kind = "cove serve";
  }
  ~Server() {
    if (dev) dev->Stop();
    nginx.Stop();
  }
};

}  // namespace

int main() {
  const fs::path build = COVE_BINARY_DIR, source = COVE_SOURCE_DIR;
  const char* other = std::getenv("COVE_BENCH_COVE");  // another build of cove (an older one, say)
  const std::string cove = other ? other : (build / "cove").string();
  const fs::path demo = build / "demo";
  if (!fs::exists(demo / "v1000/server") || !fs::exists(demo / "v1000/package")) {
    std::printf("update process: the demo is not packed (build the target demo_content)\n");
    return 0;
  }
  if (std::system("command -v curl > /dev/null 2>&1") != 0) {
    std::printf("update process: curl is not installed (scripts/deps.sh installs it)\n");
    return 0;
  }
  ::unsetenv("COVE_PASSWORD");  // the packer's script key must be the demo package's
  const fs::path tmp = fs::temp_directory_path() / ("cove-bench-update-process-" + std::to_string(::getpid()));
  fs::create_directories(tmp);
  struct Cleanup {
    fs::path dir;
    ~Cleanup() { fs::remove_all(dir); }
  } cleanup{tmp};

  // Version 1001: the demo and the big file, packed and signed as the build packs the demo.
  const fs::path src = tmp / "src";
  fs::copy(source / "content/demo", src, fs::copy_options::recursive);
  std::ofstream(src / "pack.json") << R"({"version": 1001, "gameVersion": "1000", "buildVersion": "demo-1"})";
  WriteRandom(src / kBigPath, kBig);
  const std::string key = (source / "content/demo-test-signing-key.pem").string();
  if (!RunProcess({cove, "pack", src.string(), (tmp / "v1001").string(), "--sign", key}).ok()) {
    std::printf("update process: cove pack failed on %s\n", src.c_str());
    return 1;
  }
  fs::remove_all(src);

  const std::string quit = (tmp / "quit.lua").string();
  std::ofstream(quit) << "return\n";
  const fs::path data = tmp / "data", persistent = tmp / "persistent", installed = tmp / "installed";
  auto start = [&](const std::string& url) {
    return std::vector<std::string>{cove,       "run", "--package",    (demo / "v1000/package").string(),
                                    "--data",   data,  "--persistent", persistent,
                                    "--server", url,   "--headless",   "--yes",
                                    "--script", quit,  "--log-level",  "error"};
  };
  // The demo installed and up to date at 1000: what each timed run starts from.
  {
    Server at1000(tmp / "nginx1000", demo / "v1000/server");
    if (!RunProcess(start(at1000.url)).ok()) {
      std::printf("update process: the start at version 1000 failed\n");
      return 1;
    }
  }
  fs::rename(data, installed);
  fs::remove_all(persistent);
  auto putBack = [&] {
    fs::remove_all(data);
    fs::remove_all(persistent);
    fs::copy(installed, data, fs::copy_options::recursive);
  };

  Server server(tmp / "nginx1001", tmp / "v1001/server");
  const std::string tools = "curl -sSf --no-progress-meter '" + server.url + "1000/" + kBigPath + "' | tee '" +
                            (tmp / "tee.bin").string() + "' | md5sum > /dev/null";
  const PairFigures f = RunPairs(start(server.url), {"/bin/sh", "-c", tools}, 5, putBack);
  if (!f.failed.empty()) {
    std::printf("update process: %s\n", f.failed.c_str());
    return 1;
  }
  std::printf(
      "256 MB update as a whole cove run (%s): %.3f s (%.3f s CPU, %.1f MiB) | curl | tee | md5sum %.3f s (%.3f s "
      "CPU, %.1f MiB) | tools/ours %.2fx wall (medians of 5 pairs; goal >= 0.9x)\n",
      server.kind.c_str(), f.a.wallS, f.a.cpuS, f.a.peakMiB, f.b.wallS, f.b.cpuS, f.b.peakMiB, 1 / f.wallRatio);
  return 0;
}
