// Preferences, the main-thread queue, time and the log.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "support/test_dirs.h"

using namespace engine;

TEST(Prefs, TypedValuesPersistAcrossReopen) {
  testing_support::TempDir dir;
  std::string path = dir / "prefs.sqlite";
  {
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

TEST(Log, CaptureSeesLevelsAndTexts) {
  LogCapture cap;
  Log::Info("hello");
  Log::Errorf("bad {}", 1);
  EXPECT_TRUE(cap.Has(LogLevel::Info, "hello"));
  EXPECT_TRUE(cap.Has(LogLevel::Error, "bad 1"));
  EXPECT_FALSE(cap.Has(LogLevel::Warning, "hello"));
}
