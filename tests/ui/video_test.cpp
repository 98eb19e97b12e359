// The video end notifier driven from Lua: a clip made by the script ends on the virtual clock
// and CreatePanel.OnVideoEnd hears it; a missing or failing handler costs only a log line.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "framework/app_facade.h"
#include "framework/lua_manager.h"
#include "framework/manager_name.h"
#include "lua/state.h"
#include "support/lua_text.h"

using namespace engine;

namespace {

class VideoTest : public ::testing::Test {
 protected:
  VideoTest() {
    Tessel::AppFacade::Shutdown();
    engine.scene().Create("GameManager");
    Tessel::AppFacade::Instance().AddManager<Tessel::LuaManager>(Tessel::ManagerName::Lua);
    L = Tessel::LuaManager::Instance()->state();
    // A two-second clip with the notifier beside it, as a panel template would carry them.
    Run(R"(
      function Update() frames = (frames or 0) + 1 end
      intro = SceneObject.New("Intro")
      player = intro:AddComponent("VideoPlayer")
      player.length = 2
      notifier = intro:AddComponent("video")
    )");
    Tessel::LuaManager::Instance()->AttachDriver();  // the scripts' Update runs each frame
  }
  ~VideoTest() override { Tessel::AppFacade::Shutdown(); }

  void Run(const std::string& code) { ASSERT_TRUE(L->DoString(code)) << code; }
  std::string Eval(const std::string& expr) {
    if (!L->DoString("__eval = tostring(" + expr + ")")) return "<error>";
    return testing_support::GlobalText(L->L(), "__eval");
  }
  void Seconds(float s) { engine.StepFrames(static_cast<int>(s * 60 + 0.5f), 1.0f / 60); }

  Engine engine;
  lua::State* L = nullptr;
};

TEST_F(VideoTest, TheEndOfTheClipCallsCreatePanelOnVideoEndOnceWithNoArguments) {
  Run("ends = {}\n"
      "CreatePanel = { OnVideoEnd = function(...) ends[#ends + 1] = select('#', ...) end }");
  Seconds(1.5f);
  EXPECT_EQ(Eval("#ends"), "0");
  EXPECT_EQ(Eval("notifier.mvideo == player and player.isPlaying"), "true");
  Seconds(1);
  EXPECT_EQ(Eval("#ends .. ':' .. ends[1]"), "1:0");
  EXPECT_EQ(Eval("player.isPlaying"), "false");
  Seconds(3);
  EXPECT_EQ(Eval("#ends"), "1") << "a clip that does not loop ends once";

  // OnVideoStop rewinds the player; played again it ends again, two seconds later.
  Run("notifier:OnVideoStop()");
  EXPECT_EQ(Eval("player.time .. ':' .. tostring(player.isPlaying)"), testing_support::AsPrinted("0.0:false"));
  Run("player:Play()");
  Seconds(2.1f);
  EXPECT_EQ(Eval("#ends"), "2");

  // A destroyed notifier no longer listens to the player it leaves behind.
  Run("SceneObject.Destroy(notifier); player:Stop(); player:Play()");
  Seconds(2.1f);
  EXPECT_EQ(Eval("#ends"), "2");
}

TEST_F(VideoTest, AMissingOrFailingHandlerIsLoggedOrIgnoredAndTheFramesGoOn) {
  struct Case {
    const char* scripts;
    const char* error;  // a substring of the one error logged, or null for none
  };
  const Case cases[] = {
      {"CreatePanel = nil", nullptr},
      {"CreatePanel = {}", nullptr},
      {"CreatePanel = 'not a module'", nullptr},
      {"CreatePanel = { OnVideoEnd = function() error('no intro today') end }", "no intro today"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scripts);
    Run(c.scripts);
    Run("player:Stop(); player:Play(); frames = 0");
    LogCapture log;
    Seconds(3);
    EXPECT_EQ(Eval("tostring(player.isPlaying) .. ':' .. frames"), "false:180") << "every frame ran its scripts";
    auto errors = log.Texts(LogLevel::Error);
    if (!c.error) {
      EXPECT_TRUE(errors.empty()) << errors[0];
      continue;
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("stack traceback"), std::string::npos) << errors[0];
  }
}

}  // namespace
