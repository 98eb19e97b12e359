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

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "bench/process_runs.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSources = 8;
constexpr int kSeconds = 60;
constexpr int kPairs = 5;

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
        !bench_support::RunProcess({COVE_BINARY_DIR "/cove", "pack", (root / "src").string(), (root / "out").string()})
             .ok())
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
  bench_support::PairFigures runs;
  for (auto _ : state) {
    runs = bench_support::RunPairs(cove, sox, kPairs);
    if (!runs.failed.empty()) return state.SkipWithError(runs.failed.c_str());
    state.SetIterationTime(runs.a.wallS);
  }
  state.counters["cove_wall_s"] = runs.a.wallS;
  state.counters["sox_wall_s"] = runs.b.wallS;
  state.counters["wall_ratio"] = runs.wallRatio;
  state.counters["cove_cpu_s"] = runs.a.cpuS;
  state.counters["sox_cpu_s"] = runs.b.cpuS;
  state.counters["cpu_ratio"] = runs.cpuRatio;
  state.counters["cove_MiB"] = runs.a.peakMiB;
  state.counters["sox_MiB"] = runs.b.peakMiB;
}
BENCHMARK(BM_Mix8x60sCoveVsSox)
    ->ArgsProduct({{44100, 48000}, {0, 1}})
    ->ArgNames({"rate", "wav"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
