// Mixing eight 60-second stereo sources from files, as whole processes side by side: `cove
// exec` playing the eight clips of a packed bundle together (each at 1/8) and recording the
// mix with --audio-out, against `sox -m` mixing the same files into a WAV file. The two run
// in turn, A B A B ..., after one warm-up pair; each figure is the median of five runs and
// each ratio the median of the five pairs' ratios (cove / sox): wall time, CPU time (user +
// system, from the kernel's accounting of the finished process) and peak memory.
//
// Args: the files' rate, and their format (0: Ogg Vorbis, 1: 16-bit WAV). Needs sox
// (scripts/deps.sh installs it) and the built cove program; COVE_BENCH_COVE=PATH measures
// another build of it (an older one, say) in its place.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kSources = 8;
constexpr int kSeconds = 60;
constexpr int kPairs = 5;

struct Run {
  double wall = 0, cpu = 0, peakMiB = 0;
  bool ok = false;
};

// Starts `argv` with its output thrown away, waits for it and reads the kernel's accounting.
Run Measure(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
  Run r;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], &io, nullptr, args.data(), environ) == 0) {
    int status = 0;
    struct rusage use {};
    if (wait4(pid, &status, 0, &use) == pid) {
      r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      r.cpu = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
              static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
      r.peakMiB = static_cast<double>(use.ru_maxrss) / 1024;
      r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
  }
  posix_spawn_file_actions_destroy(&io);
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Eight stereo pieces of two tones each, a little apart, written once per rate and format
// into a content tree, and the tree packed as cove packs a game's content.
struct Fixture {
  fs::path root;
  std::vector<std::string> files;
  std::string package, script, error;

  Fixture(int rate, bool wav) {
    const std::string kind = wav ? "wav" : "ogg";
    root = fs::temp_directory_path() / ("cove-bench-mix-" + std::to_string(rate) + "-" + kind);
    const fs::path bundle = root / "src/bundles/music";
    fs::create_directories(bundle);
    std::ofstream(root / "src/pack.json") << R"({"version": 1000, "gameVersion": "1000", "buildVersion": "bench"})";
    std::string index = R"({"assets": [)";
    for (int i = 1; i <= kSources; ++i) {
      const std::string name = "t" + std::to_string(i) + "." + kind;
      files.push_back((bundle / name).string());
      if (!fs::exists(files.back())) Write(files.back(), rate, wav, 180.0 + 37.0 * i);
      index += std::string(i > 1 ? "," : "") + R"({"name": "t)" + std::to_string(i) +
               R"(", "type": "audio", "file": ")" + name + "\"}";
    }
    std::ofstream(bundle / "bundle.json") << index << "]}";
    script = (root / "mix.lua").string();
    std::ofstream(script) << R"(-- The eight clips of the bundle "music" together, each at 1/8, for 60 s.
Engine.Step(1, 1 / 60)  -- the bundle loader reads its manifest
local clips = {}
for i = 1, 8 do
  KvAssetCacheMgr.Instance:LoadAudio("music", "t" .. i, nil, function(clip) clips[i] = clip end)
end
assert(#clips == 8, "clips missing")
-- An older build decodes long clips on a thread of its own: wait for them, clock stopped.
local function decoding()
  for _, clip in ipairs(clips) do
    if clip.loadState ~= "Loaded" then return true end
  end
end
while decoding() do Engine.Step(1, 0) end
for i, clip in ipairs(clips) do
  local s = SceneObject.New("source" .. i):AddComponent("AudioSource")
  s.clip = clip
  s.volume = 1 / 8
  s:Play()
end
Engine.Step(60 * 60, 1 / 60)
)";
    package = (root / "out/package").string();
    if (!fs::exists(package) &&
        !Measure({COVE_BINARY_DIR "/cove", "pack", (root / "src").string(), (root / "out").string()}).ok)
      error = "cove pack failed on " + (root / "src").string();
  }

  static void Write(const std::string& path, int rate, bool wav, double hz) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = wav ? SF_FORMAT_WAV | SF_FORMAT_PCM_16 : SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<float> block(2 * 4096);
    for (long done = 0; done < static_cast<long>(kSeconds) * rate; done += 4096) {
      for (int i = 0; i < 4096; ++i) {
        const double t = static_cast<double>(done + i) / rate;
        block[static_cast<size_t>(2 * i)] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * t));
        block[static_cast<size_t>(2 * i + 1)] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1.5 * hz * t));
      }
      sf_writef_float(f, block.data(), std::min<long>(4096, static_cast<long>(kSeconds) * rate - done));
    }
    sf_close(f);
  }
};

void BM_Mix8x60sCoveVsSox(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const bool wav = state.range(1) != 0;
  if (!fs::exists("/usr/bin/sox")) return state.SkipWithError("sox is not installed (scripts/deps.sh installs it)");
  Fixture f(rate, wav);
  if (!f.error.empty()) return state.SkipWithError(f.error.c_str());
  const std::string out = (f.root / "out.wav").string();
  const char* other = std::getenv("COVE_BENCH_COVE");
  std::vector<std::string> cove = {other ? other : COVE_BINARY_DIR "/cove",
                                   "exec",
                                   "--package",
                                   f.package,
                                   "--audio-out",
                                   out,
                                   "--log-level",
                                   "error",
                                   f.script};
  std::vector<std::string> sox = {"/usr/bin/sox", "-m"};
  sox.insert(sox.end(), f.files.begin(), f.files.end());
  sox.push_back(out);
  std::vector<double> wall, cpu, peak, soxWall, soxCpu, soxPeak, wallRatio, cpuRatio;
  for (auto _ : state) {
    Measure(cove);
    Measure(sox);
    for (int i = 0; i < kPairs; ++i) {
      const Run a = Measure(cove), b = Measure(sox);
      if (!a.ok || !b.ok) return state.SkipWithError(a.ok ? "sox failed" : "cove exec failed");
      wall.push_back(a.wall);
      cpu.push_back(a.cpu);
      peak.push_back(a.peakMiB);
      soxWall.push_back(b.wall);
      soxCpu.push_back(b.cpu);
      soxPeak.push_back(b.peakMiB);
      wallRatio.push_back(a.wall / b.wall);
      cpuRatio.push_back(a.cpu / b.cpu);
    }
    state.SetIterationTime(Median(wall));
  }
  state.counters["cove_wall_s"] = Median(wall);
  state.counters["sox_wall_s"] = Median(soxWall);
  state.counters["wall_ratio"] = Median(wallRatio);
  state.counters["cove_cpu_s"] = Median(cpu);
  state.counters["sox_cpu_s"] = Median(soxCpu);
  state.counters["cpu_ratio"] = Median(cpuRatio);
  state.counters["cove_MiB"] = Median(peak);
  state.counters["sox_MiB"] = Median(soxPeak);
}
BENCHMARK(BM_Mix8x60sCoveVsSox)
    ->ArgsProduct({{44100, 48000}, {0, 1}})
    ->ArgNames({"rate", "wav"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
