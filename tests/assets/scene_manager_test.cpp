// The match scene holder from Lua: the first load takes the scene from its pool and hands it
// to the scripts, later loads show it again, and leaving keeps its camera ready.
#include "managers_fixture.h"

#include "engine/render/camera.h"
#include "shell/scene_manager.h"

using namespace assets_test;

namespace {

class SceneManagerTest : public ManagersFixture {
 protected:
  void SetUp() override {
    ManagersFixture::SetUp();
    Put("scene_ball.assetbundle", {{"Ball", "template", "Ball.json",
                                    R"({"children":[{"name":"Main Camera","components":[{"type":"Camera"}]}]})"}});
    gm->AddComponent<SceneManager>();
    Run("PlayerManager = { Init = function(o) note('Init:' .. o.name) end }\n"
        "KvAssetCacheMgr.Instance:LoadSceneObject('scene_ball', 'Ball', function(t)\n"
        "  LuaHelper.GetPoolManager():CreatePool('ball', 1, 1, t) end)\n"
        "sm = SceneManager.Instance");
  }
  engine::Camera* Camera() {
    auto* ball = SceneManager::Instance()->ballScene.Get();
    return ball->transform()->Find("Main Camera")->sceneObject()->GetComponent<engine::Camera>();
  }
};

TEST_F(SceneManagerTest, TheSceneComesFromItsPoolOnceAndItsCameraIsKeptReady) {
  Run("sm:LoadSecne('ball'); first = sm.ballScene");
  EXPECT_EQ(Notes(), "Init:Ball");
  EXPECT_EQ(Eval("first.activeSelf and #LuaHelper.GetPoolManager():GetPool('ball').availableObjStack"), "0");

  Run("sm:HideScene()");
  EXPECT_FALSE(Camera()->enabled());
  Run("sm:ExitGame()");
  EXPECT_EQ(Eval("first.activeSelf"), "false");
  EXPECT_TRUE(Camera()->enabled()) << "ready for the next show";

  Run("sm:HalfOver(); sm:LoadSecne('ball')");
  EXPECT_EQ(Eval("sm.ballScene == first and first.activeSelf"), "true");
  EXPECT_EQ(Notes(), "Init:Ball") << "the scripts met the scene once";

  // A scene the scripts set themselves is the one shown.
  Run("sm.ballScene = nil; sm:LoadSecne('nowhere')");
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "Invalid pool name specified: nowhere"));
  EXPECT_EQ(Eval("sm.ballScene"), "nil");
  EXPECT_EQ(Notes(), "Init:Ball");
  Run("sm:ExitGame(); sm:HideScene()");  // nothing held: nothing to do
}

}  // namespace
