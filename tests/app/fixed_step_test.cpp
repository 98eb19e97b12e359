// `cove run` with a fixed time step: a recording shows the same moment of the game at the
// same frame on every run, and the recorded sound lasts exactly as many frames as were run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/cove_exec.h"
#include "support/test_dirs.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ExecResult;
using testing_support::kDemoPackage;
using testing_support::TempDir;
using testing_support::WriteFile;

std::string StepRunArgs(const TempDir& d, const std::string& more) {
  return "run --package " + kDemoPackage + " --data " + d / "data" + " --persistent " + d / "persistent" +
         " --server http://127.0.0.1:1/ --headless --null-audio --screen 540x1080 " + more;
}

// Prints the clock at uneven waits: frames and game time since the play started (the start
// frame itself follows the update, which runs on real time), and the absolute frame with its
// unscaled time.
const char* kClockPlay = R"(
local f0, t0 = Engine.frameCount, Engine.time
for _, n in ipairs({1, 1, 2, 3, 5, 8, 13}) do
  coroutine.yield(n)
  print(string.format("clock: +%d %.6f %.6f | %d %.6f", Engine.frameCount - f0, Engine.time - t0,
    Engine.deltaTime, Engine.frameCount, Engine.unscaledTime))
end
)";

struct ClockLine {
  std::string sinceStart;  // "+F T DT"
  long frame = 0;
  double unscaled = 0;
};

std::vector<ClockLine> ClockLines(const std::string& out) {
  std::vector<ClockLine> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("clock: +"), bar = line.find(" | ");
    if (at == std::string::npos || bar == std::string::npos) continue;
    ClockLine c;
    c.sinceStart = line.substr(at + 7, bar - at - 7);
    std::istringstream(line.substr(bar + 3)) >> c.frame >> c.unscaled;
    lines.push_back(c);
  }
  return lines;
}

TEST(FixedStep, APlayScriptSeesTheSameClockAtTheSameFrameOnEveryRun) {
  if (!fs::exists(kDemoPackage)) GTEST_SKIP() << "the demo content is not built (target demo_content)";
  std::vector<std::vector<ClockLine>> runs;
  for (int i = 0; i < 2; ++i) {
    TempDir d;
    WriteFile(d / "clock.lua", kClockPlay);
    ExecResult r = testing_support::RunCove(d, StepRunArgs(d, "--seconds 90 --script " + d / "clock.lua"));
    const std::string all = r.out + r.err;
    ASSERT_EQ(r.status, 0) << all;
    EXPECT_NE(all.find("cove: a fixed time step: each frame advances game time by 1/60 s"), std::string::npos)
        << "on by default with --script\n"
        << all;
    runs.push_back(ClockLines(all));
    ASSERT_EQ(runs.back().size(), 7u) << all;
    for (const ClockLine& c : runs.back()) EXPECT_NEAR(c.unscaled, c.frame / 60.0, 1e-5) << c.frame;
  }
  for (size_t k = 0; k < runs[0].size(); ++k) EXPECT_EQ(runs[0][k].sinceStart, runs[1][k].sinceStart) << k;
  EXPECT_EQ(runs[0].back().sinceStart, "+33 0.550000 0.016667");
}

// The null device's clock is the engine's: 120 frames of 1/60 s are 2 s of sound, 96 000
// stereo 16-bit frames after the WAV header, however long the frames took.
TEST(FixedStep, TheRecordedSoundLastsExactlyTheFramesRun) {
  if (!fs::exists(kDemoPackage)) GTEST_SKIP() << "the demo content is not built (target demo_content)";
  TempDir d;
  const std::string wav = d / "run.wav";
  ExecResult r = testing_support::RunCove(d, StepRunArgs(d, "--frames 120 --fixed-step --audio-out " + wav));
  const std::string all = r.out + r.err;
  EXPECT_NE(all.find("audio: recorded 2.00 s to " + wav), std::string::npos) << all;
  ASSERT_TRUE(fs::exists(wav)) << all;
  EXPECT_EQ(fs::file_size(wav), 44u + 96000u * 4u);
}

}  // namespace
