// Preferences, the main-thread queue, time and the log.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "support/test_dirs.h"

using namespace engine;

// Checks the services around the frame loop: stored preferences, work posted to the main thread,
// the clocks and the log. The preference tests write into a temporary directory and reopen the
// store to read back what reached the file. The queue and clock tests drive an engine, either with
// given step lengths or through Run, and then read the static Time values.
TEST(Prefs, TypedValuesPersistAcrossReopen) {
  testing_support::TempDir dir;
  std::string path = dir / "prefs.sqlite";
  {
    // The inner scope closes the store first, so the reads below come from the file and not from
    // this object.
    Prefs p(path);
    p.SetInt("i", 42);
    p.SetFloat("f", 0.5f);
    p.SetString("s", "前台");
    p.SetString("gone", "x");
    p.DeleteKey("gone");
  }
  Prefs p(path);
  EXPECT_EQ(p.GetInt("i"), 42);
  EXPECT_FLOAT_EQ(p.GetFloat("f"), 0.5f);
  EXPECT_EQ(p.GetString("s"), "前台");
  EXPECT_FALSE(p.HasKey("gone"));
  EXPECT_EQ(p.GetInt("s", 7), 7) << "another kind reads as the default";
  EXPECT_EQ(p.GetString("missing", "d"), "d");
}

TEST(Prefs, CorruptOrUnwritableFileIsAClearError) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.path() / "bad.sqlite", std::string(4096, 'x'));
  try {
    Prefs p(dir / "bad.sqlite");
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    // The message has to name the file that could not be opened.
    EXPECT_NE(std::string(e.what()).find("bad.sqlite"), std::string::npos) << e.what();
  }
  // A parent that is a file cannot hold the store (root ignores permission bits, so use this).
  testing_support::WriteFile(dir.path() / "afile", "x");
  EXPECT_THROW(Prefs(dir / "afile/prefs.sqlite"), std::runtime_error);
}

TEST(MainThread, WorkPostedFromWorkersRunsInOrderDuringTheFrame) {
  Engine engine;
  std::vector<int> seen;
  std::thread t([&] {
    // i is copied because the job runs after the loop has ended. seen needs no lock: the worker
    // only queues, and Step runs the jobs on the calling thread.
    for (int i = 0; i < 100; ++i) MainThread::Post([&seen, i] { seen.push_back(i); });
  });
  t.join();
  EXPECT_TRUE(seen.empty());
  engine.Step(0.016f);
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i);
}

TEST(Time, ScaledUnscaledAndFrames) {
  Engine engine;
  Time::SetTimeScale(0.5f);
  // 4 * 0.25 gives 1.0 s unscaled and, at scale 0.5, 0.5 s of game time in steps of 0.125. All are
  // exact in binary, so rounding plays no part.
  engine.StepFrames(4, 0.25f);
  EXPECT_EQ(Time::frameCount(), 4);
  EXPECT_DOUBLE_EQ(Time::time(), 0.5);
  EXPECT_DOUBLE_EQ(Time::unscaledTime(), 1.0);
  EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 1.0);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.125f);
}

TEST(Engine, RealClockRunsPacedFrames) {
  Engine engine;
  engine.SetTargetFrameRate(200);
  EXPECT_EQ(engine.Run(5), 5);
  EXPECT_GT(Time::realtimeSinceStartup(), 0.0);
}

// A slow frame shows in real time but not in the game's; a new frame rate sets the next step.
TEST(Engine, FixedStepAdvancesGameTimeByOneFrameWhateverTheFrameTook) {
  Engine engine;
  engine.SetTargetFrameRate(200);
  engine.SetFixedStep(true);
  std::vector<float> steps;
  engine.AddStageHook(Stage::Update, [&] {
    // Recorded before the rate changes below, so the change made in frame 3 first shows in frame
    // 4.
    steps.push_back(Time::unscaledDeltaTime());
    if (Time::frameCount() == 2) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    if (Time::frameCount() == 3) engine.SetTargetFrameRate(100);
  });
  EXPECT_EQ(engine.Run(5), 5);
  const float a = 1.0f / 200, b = 1.0f / 100;
  EXPECT_EQ(steps, (std::vector<float>{a, a, a, b, b}));
  EXPECT_DOUBLE_EQ(Time::unscaledTime(), 3.0 * a + 2.0 * b);
  // The 30 ms sleep counts here in full, while game time moved on by only 1/200 s in that frame.
  EXPECT_GE(Time::realtimeSinceStartup(), 0.03) << "real time stays the wall clock";
}

TEST(Log, CaptureSeesLevelsAndTexts) {
  LogCapture cap;
  Log::Info("hello");
  Log::Errorf("bad {}", 1);
  EXPECT_TRUE(cap.Has(LogLevel::Info, "hello"));
  EXPECT_TRUE(cap.Has(LogLevel::Error, "bad 1"));
  // Level and text must match in the same entry: "hello" was logged, but as Info.
  EXPECT_FALSE(cap.Has(LogLevel::Warning, "hello"));
}
