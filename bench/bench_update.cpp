// The update driver end to end against nginx on loopback (the dev server when nginx is
// missing): 2 000 files of 4 KB, and one file of 256 MB. For each: wall time, frames used
// (the engine paced at 60 fps, as a game runs) and the per-file overhead in frames, side by
// side with the curl command line fetching the same files over one connection in the same
// run. Goals: 256 MB throughput at least 0.9x curl's; per-file overhead at most 2 frames.
//
// Prints its figures; asserts nothing. Files live in a temporary folder removed at the end.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/dev_server.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/md5.h"
#include "framework/app_const.h"
#include "framework/app_facade.h"
#include "framework/kv_util_channel.h"
#include "framework/noti_const.h"
#include "framework/view.h"
#include "shell/shell.h"
#include "tests/support/loopback_nginx.h"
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
  void OnCreate() override {
    using namespace Tessel::NotiConst;
    RegisterMessage(this, {UPDATE_ASK, UPDATE_FINISH, UPDATE_FAILURE});
  }
  void OnMessage(Tessel::IMessage& m) override {
    if (m.Name() == Tessel::NotiConst::UPDATE_ASK) {  // the player confirms a large download
      Tessel::AppFacade::Instance().GetManager<Tessel::GameManager>("GameManager")->GotoUpdate();
      return;
    }
    done = true;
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
  fs::copy(fs::path(COVE_SOURCE_DIR) / "content/demo/Resources", s.root / "package/Resources", fs::copy_options::recursive);
  Tessel::WriteFileAtomic(s.root / "server/version.txt", "1001|1000");
  for (auto [file, text] : {std::pair{"files.txt", ""}, {"version.txt", "1000|1000"}, {"buildversion.txt", "bench"}})
    Tessel::WriteFileAtomic(s.root / "package" / file, text);
  return s;
}

struct Result {
  double seconds = 0;
  int64_t frames = 0;
  std::string how;
};

Result RunUpdate(const Scenario& s, const std::string& base) {
  fs::remove_all(s.root / "data");
  engine::EngineOptions o;
  o.platform.packageContentPath = (s.root / "package").string();
  o.platform.applicationDataPath = s.root.string();
  o.platform.dataDirectory = (s.root / "data").string() + "/";
  o.platform.persistentDataPath = (s.root / "persistent").string();
  Result r;
  {
    engine::Engine e(o);
    KvUtil::desktopUpdateUrl = base;
    auto* finish = e.scene().Create("finish")->AddComponent<Finish>();
    e.AddStageHook(engine::Stage::Input, [&] {
      if (finish->done) e.RequestQuit();
    });
    shell::BuildStartScene(e);
    auto t0 = Clock::now();
    r.frames = e.Run(0, 600);
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.how = finish->how;
  }
  Tessel::AppFacade::Shutdown();
  return r;
}

double RunCurl(const Scenario& s, const std::string& base) {
  fs::path cfg = s.root / "curl.cfg";
  fs::create_directories(s.root / "curl");
  {
    std::ofstream out(cfg);
    for (auto& p : s.paths)
      out << "url = \"" << base << "1000/" << p << "\"\noutput = \"" << (s.root / "curl" / fs::path(p).filename()).string()
          << "\"\n";
  }
  std::string cmd = "curl -sSf --no-progress-meter -K '" + cfg.string() + "'";
  auto t0 = Clock::now();
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "curl failed\n");
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void Report(const Scenario& s, const std::string& server, const Result& r, double curl) {
  const double fileFrames = static_cast<double>(r.frames) - curl * 60.0;
  std::printf("%-12s %-6s  update %7.2f s, %6lld frames (%s) | curl %7.2f s | %8.1f MB/s vs %8.1f MB/s (%.2fx) | "
              "overhead %.2f frames/file\n",
              s.name.c_str(), server.c_str(), r.seconds, static_cast<long long>(r.frames), r.how.c_str(), curl,
              static_cast<double>(s.bytes) / 1048576.0 / r.seconds, static_cast<double>(s.bytes) / 1048576.0 / curl,
              curl / r.seconds, fileFrames / static_cast<double>(s.paths.size()));
}

}  // namespace

// Arguments: the scenarios to run ("small", "big"; default both).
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
    std::unique_ptr<app::DevServer> dev;
    if (nginx.Start(s.root / "nginx", s.root / "server")) {
      base = "http://127.0.0.1:" + std::to_string(nginx.port()) + "/";
    } else {
      server = "cove";
      app::DevServerOptions o;
      o.root = (s.root / "server").string();
      o.port = 0;
      o.accessLog = false;
      dev = std::make_unique<app::DevServer>(o);
      base = "http://127.0.0.1:" + std::to_string(dev->Start()) + "/";
    }
    double curl = RunCurl(s, base);
    Result r = RunUpdate(s, base);
    Report(s, server, r, curl);
    nginx.Stop();
  }
  fs::remove_all(tmp);
  return 0;
}
