// Downloads against nginx on loopback (the dev server when nginx is missing), side by side
// with the command-line tools on the same files and server, in one run:
//   - the update driver, one file at a time and in the fast mode, on 2 000 files of 4 KB
//     (frames per file; the fast mode against curl over one connection) and on one file of
//     256 MB (against `curl | tee | md5sum`: the update verifies what it fetched; best of three);
//   - the background downloader fetching 200 bundles of 64 KB at 5 and at 12 in flight: the
//     main thread's time per frame while they run;
//   - an update to a new version over a stored files.txt of 10k, 50k and 100k lines that
//     are all current (nothing to fetch): the whole update and its longest frame.
// The engine is paced at 60 fps, as a game runs. Prints its figures; asserts nothing. Files
// live in a temporary folder removed at the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "serve/dev_server.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/md5.h"
#include "framework/app_const.h"
#include "framework/app_facade.h"
#include "framework/kv_util_channel.h"
#include "framework/noti_const.h"
#include "framework/view.h"
#include "shell/game.h"
#include "shell/shell.h"
#include "tests/support/loopback_nginx.h"
#include "framework/util.h"
#include "update/auto_download_asset_bundle.h"
#include "update/game_manager.h"
#include "update/update_files.h"
#include "update/update_manifest.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Finish : Tessel::View {
  COVE_TYPE_NAME(Finish)
  bool done = false;
  std::string how;
  Clock::time_point downloadStart{}, end{};
  void OnCreate() override {
    using namespace Tessel::NotiConst;
    RegisterMessage(this, {UPDATE_ASK, UPDATE_START, UPDATE_FINISH, UPDATE_FAILURE});
  }
  void OnMessage(Tessel::IMessage& m) override {
    if (m.Name() == Tessel::NotiConst::UPDATE_ASK) {  // the player confirms a large download
      Tessel::AppFacade::Instance().GetManager<Tessel::GameManager>("GameManager")->GotoUpdate();
      return;
    }
    if (m.Name() == Tessel::NotiConst::UPDATE_START) {
      downloadStart = Clock::now();
      return;
    }
    done = true;
    end = Clock::now();
    how = m.Name() + " '" + Tessel::BodyText(m.GetBody()) + "'";
  }
};

void WriteRandom(const fs::path& file, size_t size, std::mt19937_64& rng) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  std::vector<uint64_t> block(std::min<size_t>(size, 1 << 20) / 8);
  for (size_t written = 0; written < size; written += block.size() * 8) {
    for (auto& w : block) w = rng();
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
  }
}

// A server tree with version 1001 and the given files, and a package at 1000 that lists none.
struct Scenario {
  std::string name;
  fs::path root;  // <root>/server, <root>/package
  std::vector<std::string> paths;
  int64_t bytes = 0;
};

Scenario MakeScenario(const fs::path& base, const std::string& name, int count, size_t size) {
  Scenario s{name, base / name, {}, 0};
  std::mt19937_64 rng(count);
  Tessel::UpdateManifest manifest;
  for (int i = 0; i < count; ++i) {
    char rel[64];
    std::snprintf(rel, sizeof rel, "files/%04d.bin", i);
    fs::path file = s.root / "server/1000" / rel;
    WriteRandom(file, size, rng);
    manifest.Add(Tessel::ManifestEntry::Make(rel, engine::Md5File(file.string()), static_cast<int64_t>(size), rel));
    s.paths.push_back(rel);
    s.bytes += static_cast<int64_t>(size);
  }
  manifest.Save(s.root / "server/1000/files.txt");
  fs::create_directories(s.root / "package/lua");
  fs::copy(fs::path(COVE_SOURCE_DIR) / "content/demo/Resources", s.root / "package/Resources",
           fs::copy_options::recursive);
  Tessel::WriteFileAtomic(s.root / "server/version.txt", "1001|1000");
  for (auto [file, text] : {std::pair{"files.txt", ""}, {"version.txt", "1000|1000"}, {"buildversion.txt", "bench"}})
    Tessel::WriteFileAtomic(s.root / "package" / file, text);
  return s;
}

struct Result {
  double seconds = 0;      // the whole run: the start scene's checks, then the download
  double downloading = 0;  // from the update's start (its first transfer) to its end
  int64_t frames = 0;
  std::string how;
};

Result RunUpdate(const Scenario& s, const std::string& base, bool fast) {
  fs::remove_all(s.root / "data");
  engine::EngineOptions o;
  o.platform.packageContentPath = (s.root / "package").string();
  o.platform.applicationDataPath = s.root.string();
  o.platform.dataDirectory = (s.root / "data").string() + "/";
  o.platform.persistentDataPath = (s.root / "persistent").string();
  Result r;
  {
    engine::Engine e(o);
    auto* finish = e.scene().Create("finish")->AddComponent<Finish>();
    e.AddStageHook(engine::Stage::Input, [&] {
      if (finish->done) e.RequestQuit();
    });
    shell::StartOptions start;
    start.updateServer = base;
    start.fastUpdate = fast;
    auto game = shell::Start(e, start);
    auto t0 = Clock::now();
    r.frames = e.Run(0, 600);
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.how = finish->how;
    if (finish->downloadStart != Clock::time_point{} && finish->done)
      r.downloading = std::chrono::duration<double>(finish->end - finish->downloadStart).count();
  }
  Tessel::AppFacade::Shutdown();
  return r;
}

double Seconds(const std::string& cmd) {
  auto t0 = Clock::now();
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", cmd.c_str());
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Fetching and verifying with the tools: the body written and hashed as it streams.
double RunCurlTeeMd5(const Scenario& s, const std::string& base) {
  fs::create_directories(s.root / "curl");
  return Seconds("curl -sSf --no-progress-meter '" + base + "1000/" + s.paths[0] + "' | tee '" +
                 (s.root / "curl/tee.bin").string() + "' | md5sum > /dev/null");
}

double RunCurl(const Scenario& s, const std::string& base) {
  fs::path cfg = s.root / "curl.cfg";
  fs::create_directories(s.root / "curl");
  {
    std::ofstream out(cfg);
    for (auto& p : s.paths)
      out << "url = \"" << base << "1000/" << p << "\"\noutput = \""
          << (s.root / "curl" / fs::path(p).filename()).string() << "\"\n";
  }
  return Seconds("curl -sSf --no-progress-meter -K '" + cfg.string() + "'");
}

// The tool against the update's download (from its start to its end: what the tool does)
// and against the whole run (the start scene's checks of version.txt and files.txt first).
void Report(const Scenario& s, const std::string& server, const char* mode, const Result& r, const char* tool,
            double toolSeconds) {
  const double mb = static_cast<double>(s.bytes) / 1048576.0;
  std::printf(
      "%-9s %-6s %-13s %6.2f s download (%6.2f s run, %4lld frames, %5.2f frames/file, %s) | %-17s %6.2f s | "
      "%7.1f MB/s vs %7.1f MB/s | tool/download %.2fx, tool/run %.2fx\n",
      s.name.c_str(), server.c_str(), mode, r.downloading, r.seconds, static_cast<long long>(r.frames),
      static_cast<double>(r.frames) / static_cast<double>(s.paths.size()), r.how.c_str(), tool, toolSeconds,
      mb / r.downloading, mb / toolSeconds, toolSeconds / r.downloading, toolSeconds / r.seconds);
}

// 200 bundles of 64 KB in the "inGame" group below <root>/server/skinRes, and a data
// directory whose files.txt lists them.
void MakeBackgroundFiles(const fs::path& root) {
  std::mt19937_64 rng(200);
  std::string manifest;
  for (int i = 0; i < 200; ++i) {
    const std::string name = "bg_" + std::to_string(i) + ".assetbundle";
    const fs::path file = root / "server/skinRes" / name;
    WriteRandom(file, 64 * 1024, rng);
    manifest += name + "|" + engine::Md5File(file.string()) + "|65536|" + name + "|inGame\n";
  }
  Tessel::WriteFileAtomic(root / "files.txt", manifest);
}

// The main thread's time per frame while the downloader fetches everything, `inFlight` at a
// time, the frames paced at 60 fps.
void RunBackground(const fs::path& root, const std::string& base, int inFlight) {
  const fs::path data = root / ("bgdata" + std::to_string(inFlight));
  fs::remove_all(data);
  fs::create_directories(data);
  fs::copy_file(root / "files.txt", data / "files.txt");
  engine::EngineOptions o;
  o.platform.dataDirectory = data.string() + "/";
  engine::Engine e(o);
  KvUtil::desktopUpdateUrl = base;
  auto* d = e.scene().Create("GameManager")->AddComponent<Tessel::AutoDownloadAssetBundle>();
  d->init();
  d->SetMaxDownLoad(inFlight);
  d->StartDownload();
  const size_t total = d->dataQueue.size();
  double busy = 0, worst = 0;
  int64_t frames = 0;
  auto t0 = Clock::now();
  auto next = t0;
  while ((!d->dataQueue.empty() || d->curDownLoadNum > 0) && Clock::now() - t0 < std::chrono::seconds(60)) {
    auto f0 = Clock::now();
    e.Step(1.0f / 60);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - f0).count();
    busy += ms;
    worst = std::max(worst, ms);
    ++frames;
    next += std::chrono::microseconds(16667);
    std::this_thread::sleep_until(next);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf(
      "background %zu x 64 KB, %2d in flight: %5lld frames in %5.2f s, main thread %.3f ms/frame on average, "
      "%.3f ms at most\n",
      total, inFlight, static_cast<long long>(frames), seconds, busy / static_cast<double>(frames), worst);
}

// A data directory already unpacked and at version 1000 whose files.txt lists `lines` files,
// and a server at 1001 whose files.txt is the same text: every line is current by its name and
// MD5, so the update fetches nothing, then stores the new manifest and version.
fs::path MakeKnownLines(const fs::path& base, int lines) {
  const fs::path root = base / ("known" + std::to_string(lines));
  std::mt19937_64 rng(lines);
  std::string manifest;
  manifest.reserve(static_cast<size_t>(lines) * 72);
  char line[128];
  for (int i = 0; i < lines; ++i) {
    const uint64_t a = rng(), b = rng();
    std::snprintf(line, sizeof line, "art/d%03d/f%06d.assetbundle|%016llx%016llx|4096|art/d%03d/f%06d.assetbundle\n",
                  i % 200, i, static_cast<unsigned long long>(a), static_cast<unsigned long long>(b), i % 200, i);
    manifest += line;
  }
  fs::create_directories(root / "data/lua");
  fs::create_directories(root / "package/lua");
  fs::copy(fs::path(COVE_SOURCE_DIR) / "content/demo/Resources", root / "package/Resources",
           fs::copy_options::recursive);
  for (auto [file, text] : {std::pair{"files.txt", std::string_view(manifest)},
                            {"version.txt", "1000|1000"},
                            {"buildversion.txt", "bench"}}) {
    Tessel::WriteFileAtomic(root / "package" / file, text);
    Tessel::WriteFileAtomic(root / "data" / file, text);
  }
  Tessel::WriteFileAtomic(root / "server/version.txt", "1001|1000");
  Tessel::WriteFileAtomic(root / "server/1000/files.txt", manifest);
  return root;
}

struct KnownResult {
  double seconds = 0;    // from the first frame to the update's end
  double longestMs = 0;  // the main thread's longest frame in that time
  int64_t frames = 0;
  std::string how;
};

// Frames paced at 60 fps from the start scene to the update's end; each frame timed alone.
KnownResult RunKnownLines(const fs::path& root, const std::string& base) {
  fs::path data = root / "data";
  Tessel::WriteFileAtomic(data / "version.txt", "1000|1000");  // an earlier run stored 1001
  engine::EngineOptions o;
  o.platform.packageContentPath = (root / "package").string();
  o.platform.applicationDataPath = root.string();
  o.platform.dataDirectory = data.string() + "/";
  o.platform.persistentDataPath = (root / "persistent").string();
  KnownResult r;
  {
    engine::Engine e(o);
    auto* finish = e.scene().Create("finish")->AddComponent<Finish>();
    shell::StartOptions start;
    start.updateServer = base;
    auto game = shell::Start(e, start);
    const auto t0 = Clock::now();
    auto next = t0;
    while (!finish->done && Clock::now() - t0 < std::chrono::seconds(120)) {
      const auto f0 = Clock::now();
      e.Step(1.0f / 60);
      r.longestMs = std::max(r.longestMs, std::chrono::duration<double, std::milli>(Clock::now() - f0).count());
      ++r.frames;
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.how = finish->how;
  }
  Tessel::AppFacade::Shutdown();
  return r;
}

// The whole update for each size, the median of five runs, and the frame that took longest.
void RunKnown(const fs::path& tmp, const std::string& serverKind) {
  for (int lines : {10000, 50000, 100000}) {
    const fs::path root = MakeKnownLines(tmp, lines);
    testing_support::Nginx nginx;
    if (!nginx.Start(root / "nginx", root / "server")) {
      std::printf("known lines: %s is not available\n", serverKind.c_str());
      return;
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(nginx.port()) + "/";
    std::vector<double> seconds, longest;
    KnownResult last;
    // The package has no bundle manifest: the loader's complaint after the update is expected.
    engine::Log::SetConsoleLevel(engine::LogLevel::Off);
    for (int i = 0; i < 5; ++i) {
      last = RunKnownLines(root, base);
      seconds.push_back(last.seconds);
      longest.push_back(last.longestMs);
    }
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    std::sort(seconds.begin(), seconds.end());
    std::sort(longest.begin(), longest.end());
    std::printf(
        "known %6d lines: update %.3f s (median of 5; %.3f..%.3f), longest frame %.1f ms (median; worst %.1f), "
        "%lld frames, %s\n",
        lines, seconds[2], seconds[0], seconds[4], longest[2], longest[4], static_cast<long long>(last.frames),
        last.how.c_str());
    nginx.Stop();
    fs::remove_all(root);
  }
}

}  // namespace

// Arguments: the parts to run ("small", "big", "background", "known"; default all). The
// one-off MD5 of a file as a process is bench_md5_process's.
int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  engine::LogLevel level = engine::LogLevel::Error;
  if (const char* l = std::getenv("COVE_BENCH_LOG")) engine::Log::ParseLevel(l, level);
  engine::Log::SetConsoleLevel(level);
  auto wanted = [&](const char* name) {
    if (argc < 2) return true;
    for (int i = 1; i < argc; ++i)
      if (std::string(argv[i]) == name) return true;
    return false;
  };
  Tessel::AppConst::LoadSettings();
  shell::Install();
  fs::path tmp = fs::temp_directory_path() / ("cove-bench-update-" + std::to_string(::getpid()));
  std::printf("generating files in %s ...\n", tmp.c_str());
  std::vector<Scenario> scenarios;
  if (wanted("small")) scenarios.push_back(MakeScenario(tmp, "2000x4KB", 2000, 4096));
  if (wanted("big")) scenarios.push_back(MakeScenario(tmp, "1x256MB", 1, 256u << 20));

  for (auto& s : scenarios) {
    testing_support::Nginx nginx;
    std::string server = "nginx", base;
    std::unique_ptr<serve::DevServer> dev;
    if (nginx.Start(s.root / "nginx", s.root / "server")) {
      base = "http://127.0.0.1:" + std::to_string(nginx.port()) + "/";
    } else {
      server = "cove";
      serve::DevServerOptions o;
      o.root = (s.root / "server").string();
      o.port = 0;
      o.accessLog = false;
      dev = std::make_unique<serve::DevServer>(o);
      base = "http://127.0.0.1:" + std::to_string(dev->Start()) + "/";
    }
    if (s.paths.size() > 1) {
      const double curl = RunCurl(s, base);
      Report(s, server, "one at a time", RunUpdate(s, base, false), "curl, 1 connection", curl);
      Report(s, server, "fast", RunUpdate(s, base, true), "curl, 1 connection", curl);
    } else {
      // The best of three runs each: the machine's other work moves single runs by a third.
      double tools = 1e9;
      Result one, fast;
      one.downloading = fast.downloading = 1e9;
      for (int i = 0; i < 3; ++i) {
        tools = std::min(tools, RunCurlTeeMd5(s, base));
        if (Result r = RunUpdate(s, base, false); r.downloading > 0 && r.downloading < one.downloading) one = r;
        if (Result r = RunUpdate(s, base, true); r.downloading > 0 && r.downloading < fast.downloading) fast = r;
      }
      Report(s, server, "one at a time", one, "curl|tee|md5sum", tools);
      Report(s, server, "fast", fast, "curl|tee|md5sum", tools);
    }
    nginx.Stop();
  }
  if (wanted("background")) {
    const fs::path root = tmp / "background";
    MakeBackgroundFiles(root);
    testing_support::Nginx nginx;
    if (nginx.Start(root / "nginx", root / "server")) {
      const std::string base = "http://127.0.0.1:" + std::to_string(nginx.port()) + "/";
      for (int inFlight : {5, 12}) RunBackground(root, base, inFlight);
      nginx.Stop();
    } else {
      std::printf("background: nginx is not available\n");
    }
  }
  if (wanted("known")) RunKnown(tmp, "nginx");
  fs::remove_all(tmp);
  return 0;
}
