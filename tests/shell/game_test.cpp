// The app's way in: options in, a result out, each start with its own result.
#include "shell/game.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "framework/app_facade.h"
#include "support/test_dirs.h"

namespace {

using testing_support::TempDir;

class StartTest : public ::testing::Test {
 protected:
  // Runs after the test body's own engine and game are gone.
  ~StartTest() override { Tessel::AppFacade::Shutdown(); }

  // Shuts the facade down before making the engine, so that a second engine in one test meets
  // nothing the first left there. Only the package path varies; the other paths lie under the
  // test's temporary directory.
  std::unique_ptr<engine::Engine> MakeEngine(const std::filesystem::path& package) {
    Tessel::AppFacade::Shutdown();
    engine::EngineOptions o;
    o.platform.packageContentPath = package.string();
    o.platform.applicationDataPath = dir.str();
    o.platform.dataDirectory = dir / "data/";
    o.platform.persistentDataPath = dir / "persistent";
    return std::make_unique<engine::Engine>(o);
  }

  TempDir dir;
};

// A start that cannot go on says why and ends the run; the next start in the same process
// begins from nothing of it.
TEST_F(StartTest, EachStartHasItsOwnResult) {
  std::filesystem::create_directories(dir.path() / "empty package");
  {
    auto e = MakeEngine(dir.path() / "empty package");
    // Declared after the engine it was started on, so it is destroyed first; the block ends both
    // before the next engine is made.
    std::unique_ptr<shell::Game> game = shell::Start(*e, {});
    e->StepFrames(3, 0.016f);
    const shell::StartResult r = game->Result();
    EXPECT_FALSE(r.started);
    EXPECT_NE(r.cause.find("no built-in \"UILoading\" template"), std::string::npos) << r.cause;
    EXPECT_TRUE(e->quitRequested()) << "a start that cannot go on ends the run";
  }
  auto e = MakeEngine(dir.path() / "empty package");
  // The same empty package is enough here: an offline start does not need the template the first
  // one lacked.
  std::unique_ptr<shell::Game> game = shell::StartOffline(*e, {});
  const shell::StartResult r = game->Result();
  EXPECT_TRUE(r.started) << r.cause;
  e->StepFrames(3, 0.016f);
  EXPECT_FALSE(e->quitRequested()) << "the failure of the first start stays with it";
}

TEST_F(StartTest, OfflineChunksGetTheirArgumentsAndSayWhyTheyFailed) {
  auto e = MakeEngine(dir.path());
  std::unique_ptr<shell::Game> game = shell::StartOffline(*e, {});
  struct Case {
    const char* code;
    bool ok;
    const char* error;
  };
  // The chunks share one game and run in this order. The frame count of 2 holds because nothing
  // stepped the engine before that chunk.
  for (const Case& c : {
           Case{"assert(arg[0] == 'probe.lua' and arg[1] == 'x' and select('#', ...) == 2 and select(2, ...) == 'y')",
                true, ""},
           Case{"Engine.Step(2) assert(Engine.frameCount == 2 and Input.InjectKeyDown ~= nil)", true, ""},
           Case{"return (", false, "probe.lua:1:"},
           Case{"error('given up')", false, "given up"},
       }) {
    SCOPED_TRACE(c.code);
    const shell::ChunkResult r = game->RunChunk("probe.lua", c.code, {"x", "y"});
    EXPECT_EQ(r.ok, c.ok) << r.error;
    // An empty expected text is found at position 0 of any string, so only the failing cases test
    // the message.
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  }
}

}  // namespace
