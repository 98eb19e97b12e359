// The input manager: the drop tap test after single-finger taps (dead time, two fingers,
// drop checking off), the mouse-press path on its own collider, the UI and ground ray tests,
// and what the scripts read through KvLuaCallback. Input is injected as the platform's.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/object_template.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "framework/app_facade.h"
#include "framework/lua_manager.h"
#include "framework/manager_name.h"
#include "lua/binder.h"
#include "lua/state.h"
#include "support/lua_text.h"
#include "ui/kv_input_mgr.h"
#include "ui/kv_util_drop.h"
#include "ui/ui_manager.h"

using namespace engine;
using Tessel::KvInputMgr;

namespace {

class KvInputMgrTest : public ::testing::Test {
 protected:
  KvInputMgrTest() : engine(Options()) {
    Tessel::AppFacade::Shutdown();
    gm = engine.scene().Create("GameManager");
    Tessel::AppFacade::Instance().AddManager<Tessel::LuaManager>(Tessel::ManagerName::Lua);
    host = Tessel::LuaManager::Instance();
    input = gm->AddComponent<KvInputMgr>();
    // The match camera looks along +z at the item lying at the origin, under "Item_7".
    SceneObject* camObj = engine.scene().Create("FightCam");
    camObj->transform()->SetPosition({0, 0, -10});
    camera = camObj->AddComponent<Camera>();
    camera->orthographic = true;
    KvUtil::MainFightCam = camera;
    // The item comes from a template that puts its body on the engine's "drop" layer by name.
    auto item = ObjectTemplate::Parse(
        R"({"name":"Item_7","children":[{"name":"body","layer":"drop","components":[{"type":"BoxCollider"}]}]})",
        "Item_7", nullptr);
    EXPECT_TRUE(item && item->Instantiate());
    EXPECT_TRUE(host->state()->DoString(R"lua(
      drops = {}
      MainPanel = { ClickDrop = function(name) drops[#drops + 1] = name end }
    )lua"));
    Frame();
  }
  ~KvInputMgrTest() override { Tessel::AppFacade::Shutdown(); }
  static EngineOptions Options() {
    EngineOptions o;
    o.platform.screenWidth = 800;
    o.platform.screenHeight = 600;
    return o;
  }
  void Frame() { engine.Step(1.0f / 60); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // A finger pressed now and lifted on the next frame (the touch ends there).
  void Tap(int finger = 0) {
    EventSystem::QueuePointer(PointerPhase::Down, centre, finger);
    Frame();
    EventSystem::QueuePointer(PointerPhase::Up, centre, finger);
    Frame();
  }
  std::string Drops() {
    EXPECT_TRUE(host->state()->DoString("dropText = table.concat(drops, ' ')"));
    return testing_support::GlobalText(host->state()->L(), "dropText");
  }

  Engine engine;
  SceneObject* gm = nullptr;
  Tessel::LuaManager* host = nullptr;
  KvInputMgr* input = nullptr;
  Camera* camera = nullptr;
  glm::vec2 centre{400, 300};
};

TEST_F(KvInputMgrTest, ATapEndRunsTheDropTestOncePerDeadTime) {
  Tap();
  EXPECT_EQ(Drops(), "Item_7");
  EXPECT_EQ(input->touchPos, centre);
  EXPECT_FLOAT_EQ(input->totalTime, 0.2f);
  Frames(4);
  Tap();  // ends 0.1 s after the first: within the dead time
  EXPECT_EQ(Drops(), "Item_7");
  Frames(7);
  Tap();  // ends 0.25 s after the first
  EXPECT_EQ(Drops(), "Item_7 Item_7");
}

TEST_F(KvInputMgrTest, TwoFingersOrDropCheckingOffRunNoTest) {
  EventSystem::QueuePointer(PointerPhase::Down, centre, 0);
  EventSystem::QueuePointer(PointerPhase::Down, {10, 10}, 1);
  Frame();
  EventSystem::QueuePointer(PointerPhase::Up, centre, 0);
  Frame();
  EventSystem::QueuePointer(PointerPhase::Cancel, {10, 10}, 1);
  Frame();
  EXPECT_EQ(Drops(), "");

  Frames(20);
  ASSERT_TRUE(host->state()->DoString("KvUtil.SetFightDropMask(false)"));
  EXPECT_FALSE(input->isCanCheckDrop);
  Tap();
  EXPECT_EQ(Drops(), "");
  // A dead time already running still counts down while checking is off.
  input->totalTime = 0.1f;
  Frames(3);
  EXPECT_LT(input->totalTime, 0.1f);
  ASSERT_TRUE(host->state()->DoString("KvUtil.SetFightDropMask(true)"));
  Frames(20);
  Tap();
  EXPECT_EQ(Drops(), "Item_7");

  KvUtil::MainFightCam = nullptr;  // no match camera: the test does nothing
  Frames(20);
  Tap();
  EXPECT_EQ(Drops(), "Item_7");
}

TEST_F(KvInputMgrTest, AMousePressOnItsOwnColliderRunsTheTestAndStartsTheDeadTime) {
  camera->sceneObject()->SetTag("MainCamera");
  gm->transform()->SetPosition({0, 0, -5});  // in front of the item
  gm->AddComponent<BoxCollider>();
  Frame();
  EventSystem::QueuePointer(PointerPhase::Down, centre);
  Frame();
  EXPECT_EQ(Drops(), "Item_7");
  EXPECT_GT(input->totalTime, 0.0f);
  EventSystem::QueuePointer(PointerPhase::Up, centre);
  Frame();  // the touch ends within the dead time: no second test
  EXPECT_EQ(Drops(), "Item_7");
}

TEST_F(KvInputMgrTest, RaysAgainstTheUiLayerAndTheGround) {
  // The ground: a ray along the camera's axis meets z = 0; one parallel to it does not.
  KvInputMgr::mWorlCamera = camera;
  camera->transform()->SetPosition({3, 4, -10});
  EXPECT_EQ(KvInputMgr::GetPositionOnBaseLand({400, 300, 0}), glm::vec3(3, 4, 0));
  camera->transform()->SetLocalEulerAngles({0, 90, 0});  // looking along +x
  EXPECT_EQ(KvInputMgr::GetPositionOnBaseLand({400, 300, 0}), glm::vec3(0));
  KvInputMgr::mWorlCamera = nullptr;
  EXPECT_EQ(KvInputMgr::GetPositionOnBaseLand({400, 300, 0}), glm::vec3(0));

  // The UI layer, seen through the UI manager's camera; other layers are not hit.
  auto* ui = gm->AddComponent<Tessel::UIManager>();
  SceneObject* uiCamObj = engine.scene().Create("GUICamera");
  uiCamObj->transform()->SetPosition({100, 0, -10});
  auto* uiCam = uiCamObj->AddComponent<Camera>();
  uiCam->orthographic = true;
  ui->SetUICamera(uiCam);
  KvInputMgr::mgr = ui;
  EXPECT_EQ(KvInputMgr::GetUIOnScreen({400, 300, 0}), nullptr);
  SceneObject* button = engine.scene().Create("button");
  button->SetLayer(Layers::UI);
  button->transform()->SetPosition({100, 0, 0});
  button->AddComponent<BoxCollider>();
  EXPECT_EQ(KvInputMgr::GetUIOnScreen({400, 300, 0}), button);
  button->SetLayer(Layers::Default);
  EXPECT_EQ(KvInputMgr::GetUIOnScreen({400, 300, 0}), nullptr);
  KvInputMgr::mgr = nullptr;
}

TEST_F(KvInputMgrTest, ScriptsReadThePointerAndTheScreenAndSetTheChooseTime) {
  EventSystem::QueuePointer(PointerPhase::Move, {123, 45});
  Frame();
  ASSERT_TRUE(host->state()->DoString(R"lua(
    local p = KvLuaCallback.GetPointerPosition()
    pointer = p.x .. "," .. p.y .. "," .. p.z
    screen = KvLuaCallback.GetScreenWidth() .. "x" .. KvLuaCallback.GetScreenHeight()
  )lua"));
  EXPECT_EQ(testing_support::GlobalText(host->state()->L(), "pointer"), testing_support::AsPrinted("123.0,45.0,0.0"));
  EXPECT_EQ(testing_support::GlobalText(host->state()->L(), "screen"), "800x600");
  lua::Push(host->state()->L(), gm->AddComponent<Tessel::UIManager>());
  lua_setglobal(host->state()->L(), "ui");
  ASSERT_TRUE(host->state()->DoString(R"lua(
    ui:BattleStart(true)
    KvUtil.CheckDropRay(Vector3.New(400, 300, 0))  -- the drop test itself, without a tap
    KvUtil.CheckDropRay(Vector3.New(5, 5, 0))      -- nothing under that point
  )lua"));
  EXPECT_TRUE(input->bChooseTime);
  EXPECT_EQ(Drops(), "Item_7");
  input->SetStoredObject(gm);
  EXPECT_EQ(input->StoredObject(), gm);
  input->ReleaseStoredObject();
  EXPECT_EQ(input->StoredObject(), nullptr);
}

}  // namespace
