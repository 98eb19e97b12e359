// The UI manager against the package's built-in "Canvas" and "GuiCamera" templates: layer
// roots, pad screens, the screen-size line, Init twice, IgnoreEvent, PreLoad, Reset.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/object_template.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "framework/app_facade.h"
#include "lua/ref.h"
#include "lua/state.h"
#include "ui/ui_manager.h"

using namespace engine;
using Tessel::UIManager;

namespace {

// Each test builds a fresh engine from options made here, puts a UIManager, the template's canvas
// and an EventSystem in its scene, and compares the manager's public references with the scene's
// own objects. The fixture leaves Init to the test, so that the scaler, the screen size or the
// canvas can be changed first. Work that is put off, such as a queued click or a PreLoad function,
// shows only after engine.Step. Resources and AppFacade are reached through static calls, so the
// fixture clears them itself instead of relying on the engine's lifetime.
EngineOptions Screen(int w, int h, float dpi) {
  EngineOptions o;
  o.platform.screenWidth = w;
  o.platform.screenHeight = h;
  o.platform.screenDpi = dpi;
  o.platform.packageContentPath = std::string(COVE_SOURCE_DIR) + "/content/demo/";
  return o;
}

// A start scene as the shell expects it: the root canvas from the package's template and an
// event system, both tagged; the manager on its own object.
class UIManagerTest : public ::testing::Test {
 protected:
  // The manager is added before the canvas and the event system exist, so the references checked
  // after Init have to be found by Init. When the template cannot be loaded, sceneCanvas stays
  // null.
  explicit UIManagerTest(EngineOptions options = Screen(1080, 2340, 400)) : engine(std::move(options)) {
    Resources::Clear();
    mgr = engine.scene().Create("GameManager")->AddComponent<UIManager>();
    auto tmpl = Resources::Load("Canvas");
    if (tmpl) sceneCanvas = tmpl->Instantiate();
    SceneObject* es = engine.scene().Create("EventSystem");
    es->SetTag("EventSystem");
    events = es->AddComponent<EventSystem>();
  }
  // The body runs before the members are destroyed, so both static clean-ups happen while the
  // engine is still alive.
  ~UIManagerTest() override {
    Resources::Clear();
    Tessel::AppFacade::Shutdown();
  }

  static void ExpectSameRect(const Rect& a, const Rect& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.width, b.width, 1e-3f);
    EXPECT_NEAR(a.height, b.height, 1e-3f);
  }
  // The cast is unchecked and UIRoot is dereferenced, so call this only after Init has found a
  // canvas.
  RectTransform* RootRect() { return static_cast<RectTransform*>(mgr->UIRoot->transform()); }

  Engine engine;
  UIManager* mgr = nullptr;
  SceneObject* sceneCanvas = nullptr;
  EventSystem* events = nullptr;
};

TEST_F(UIManagerTest, InitBuildsTheLayerRootsOverTheCanvas) {
  ASSERT_NE(sceneCanvas, nullptr);
  LogCapture log;
  mgr->Init();

  // No object was tagged "GuiCamera": the template's copy carries the camera.
  ASSERT_TRUE(mgr->GUICamera);
  EXPECT_EQ(mgr->GUICamera->GetName(), "GUICamera");
  EXPECT_EQ(mgr->getMainCamera(), mgr->GUICamera.Get());
  ASSERT_TRUE(mgr->mCamera);
  EXPECT_EQ(mgr->UICamera(), mgr->GUICamera->GetComponent<Camera>());

  ASSERT_EQ(mgr->UIRoot.Get(), sceneCanvas);
  EXPECT_EQ(sceneCanvas->GetName(), "Canvas");
  EXPECT_EQ(sceneCanvas->layer(), Layers::UI);
  EXPECT_EQ(mgr->getRoot(), sceneCanvas->transform());
  ASSERT_TRUE(mgr->UICanvas);
  EXPECT_EQ(mgr->UICanvas->worldCamera(), mgr->UICamera());
  EXPECT_EQ(mgr->UIEvent.Get(), events);
  // The template's scaler matches a 1080-wide design by width.
  EXPECT_FLOAT_EQ(mgr->GetRootWidth(), 1080);

  const char* names[] = {"UINormalRoot", "UIFixedRoot", "UIPopupRoot"};
  RectTransform* roots[] = {mgr->UINormalRoot.Get(), mgr->UIFixedRoot.Get(), mgr->UIPopupRoot.Get()};
  // The array order is the expected sibling order: normal 0, fixed 1, popup 2.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_NE(roots[i], nullptr);
    EXPECT_EQ(roots[i]->sceneObject()->GetName(), names[i]);
    EXPECT_EQ(roots[i]->parent(), sceneCanvas->transform());
    EXPECT_EQ(roots[i]->GetSiblingIndex(), i);
    EXPECT_EQ(roots[i]->sceneObject()->layer(), Layers::UI);
    // Offsets are measured from the anchors, so zeros alone would not prove that a layer fills the
    // canvas; the world rectangle below does.
    EXPECT_EQ(roots[i]->offsetMin(), glm::vec2(0, 0));
    EXPECT_EQ(roots[i]->offsetMax(), glm::vec2(0, 0));
    ExpectSameRect(roots[i]->worldRect(), RootRect()->worldRect());
    EXPECT_EQ(mgr->getSubRoot(names[i]), roots[i]);
  }
  // Exact, case-sensitive names only; nothing is logged for the others.
  log.Clear();
  // "Canvas" is a real object in the scene, so its null result shows that the lookup does not fall
  // back to object names.
  for (const char* other : {"uinormalroot", "UIPOPUPROOT", "UIFixedRoot ", "", "Canvas"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(mgr->getSubRoot(other), nullptr);
  }
  EXPECT_TRUE(log.Lines().empty());

  // The canvas and the camera outlive a scene load.
  engine.scene().Load("Next");
  EXPECT_TRUE(mgr->UIRoot);
  EXPECT_TRUE(mgr->GUICamera);
  EXPECT_TRUE(mgr->UIFixedRoot);
}

TEST_F(UIManagerTest, InitMatchesTheScreenWidth) {
  auto* scaler = sceneCanvas->GetComponent<CanvasScaler>();
  ASSERT_NE(scaler, nullptr);
  // Matching by height first means the 0 below must come from Init. Left at 1, a 2340-pixel height
  // against the 2160 reference would scale by 1.083 and make the root about 997 units wide, not
  // 1080.
  scaler->SetMatchWidthOrHeight(1);
  mgr->Init();
  EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight(), 0);
  EXPECT_FLOAT_EQ(mgr->GetRootWidth(), 1080);
  EXPECT_EQ(scaler->referenceResolution(), glm::vec2(1080, 2160));  // the template's, untouched
}

TEST_F(UIManagerTest, InitTwiceLeavesSixRootsAndPointsAtTheLastThree) {
  mgr->Init();
  RectTransform* firstFixed = mgr->UIFixedRoot.Get();
  mgr->Init();
  EXPECT_EQ(sceneCanvas->transform()->childCount(), 6);
  EXPECT_NE(mgr->UIFixedRoot.Get(), firstFixed);
  // The new set is placed at 0 to 2 rather than appended, which pushes the first set behind it.
  EXPECT_EQ(mgr->UINormalRoot->GetSiblingIndex(), 0);
  EXPECT_EQ(mgr->UIFixedRoot->GetSiblingIndex(), 1);
  EXPECT_EQ(mgr->UIPopupRoot->GetSiblingIndex(), 2);
  EXPECT_EQ(firstFixed->parent(), sceneCanvas->transform());  // the first set stays
}

TEST_F(UIManagerTest, TheScreenSizeLine) {
  // The size changes after the engine is built, so Init has to read the platform's current values.
  engine.platform().screenWidth = 1920;
  engine.platform().screenHeight = 1080;
  LogCapture log;
  mgr->Init();
  EXPECT_TRUE(log.Has(LogLevel::Info, fmt::format("devWidth:1920  devHeight:1080 radio:{}", 1920.0f / 1080.0f)));
  // The literal pins the text itself: 1920 / 1080 printed as a float. Computed as a double it
  // would show more digits and fail here.
  EXPECT_TRUE(log.Has(LogLevel::Info, "devWidth:1920  devHeight:1080 radio:1.7777778"));
}

TEST_F(UIManagerTest, IgnoreEventStopsClicksOnEveryPanelUntilSwitchedBack) {
  mgr->Init();
  std::vector<std::string> clicks;
  auto addButton = [&](RectTransform* layer, const char* name) {
    SceneObject* o = engine.scene().Create(name, std::make_unique<RectTransform>(), layer);
    static_cast<RectTransform*>(o->transform())->SetSizeDelta({200, 200});
    o->AddComponent<Image>();
    // The listener keeps a reference to the local clicks and a plain pointer to the name. That
    // holds because the names are literals and frames are stepped only inside this test.
    o->AddComponent<Button>()->onClick.AddListener([&clicks, name] { clicks.push_back(name); });
    return o;
  };
  SceneObject* normal = addButton(mgr->UINormalRoot.Get(), "normal");
  SceneObject* popup = addButton(mgr->UIPopupRoot.Get(), "popup");
  // The buttons are 200 wide and now 300 apart, which leaves a gap of 100, so a click on one
  // cannot land on the other.
  popup->transform()->SetLocalPosition({300, 0, 0});
  auto screenOf = [&](SceneObject* o) {
    glm::vec3 s = mgr->UICamera()->WorldToScreenPoint(o->transform()->position());
    return glm::vec2(s.x, s.y);
  };
  auto clickBoth = [&] {
    // All four pointer events are queued before a single frame, and the queue order gives the
    // expected order of the names.
    for (SceneObject* o : {normal, popup}) {
      EventSystem::QueuePointer(PointerPhase::Down, screenOf(o));
      EventSystem::QueuePointer(PointerPhase::Up, screenOf(o));
    }
    engine.Step(1.0f / 60);
    // Hands back this round's clicks and leaves the vector empty for the next round.
    return std::exchange(clicks, {});
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(clickBoth(), (V{"normal", "popup"}));
  // The argument says whether events are let through: false blocks the clicks and true allows them
  // again.
  mgr->IgnoreEvent(false);
  EXPECT_EQ(clickBoth(), V{});
  // A second blocked round shows that the switch lasts beyond one frame. The two names after
  // switching back show that blocked clicks are not saved up.
  EXPECT_EQ(clickBoth(), V{});
  mgr->IgnoreEvent(true);
  EXPECT_EQ(clickBoth(), (V{"normal", "popup"}));
}

TEST_F(UIManagerTest, PreLoadCallsTheFunctionOnTheNextFrameAndLetsItGo) {
  // The state is a local and goes before the fixture's engine, so the manager must have dropped
  // its reference by the end of the test.
  lua::State state;
  ASSERT_TRUE(state.DoString("n = 0; function f() n = n + 1 end"));
  state.PushPath("f");
  lua::Function f = lua::Function::FromStack(state.L(), -1);
  lua_pop(state.L(), 1);
  auto calls = [&] {
    state.PushPath("n");
    auto n = lua_tointeger(state.L(), -1);
    lua_pop(state.L(), 1);
    return n;
  };
  mgr->PreLoad(f);
  // With the test's own reference gone, only the manager's can keep liveRefs above zero, so the
  // final check proves it was released after the call.
  f.Reset();
  EXPECT_EQ(calls(), 0);  // not during the call
  engine.Step(1.0f / 60);
  EXPECT_EQ(calls(), 1);
  engine.Step(1.0f / 60);
  EXPECT_EQ(calls(), 1);
  EXPECT_EQ(state.liveRefs(), 0);
}

TEST_F(UIManagerTest, ResetReplacesTheCanvasWithTheTemplatesCopy) {
  mgr->Init();
  Ref<SceneObject> old = mgr->UIRoot;
  mgr->Reset();
  // The old canvas is checked after a frame has passed, not straight after Reset.
  engine.Step(1.0f / 60);
  EXPECT_FALSE(old);
  ASSERT_TRUE(mgr->UIRoot);
  EXPECT_EQ(mgr->UIRoot->GetName(), "Canvas");
  EXPECT_EQ(mgr->UIRoot->layer(), Layers::UI);
  EXPECT_EQ(mgr->UIRoot->GetComponent<Canvas>()->worldCamera(), mgr->UICamera());
  EXPECT_EQ(mgr->UIRoot->transform()->childCount(), 3);
  EXPECT_EQ(mgr->UIPopupRoot->parent(), mgr->UIRoot->transform());
  // Unlike the canvas set up by Init, which outlives a scene load, the copy is not marked to
  // persist.
  EXPECT_FALSE(mgr->UIRoot->dontDestroyOnLoad());
  EXPECT_FALSE(mgr->UICanvas);  // not renewed: it named the canvas that is gone
}

TEST_F(UIManagerTest, ClickEffectReplaysAtTheScreenPoint) {
  mgr->SetClickEffect({10, 10, 0});  // no effect object: nothing happens
  mgr->Init();
  SceneObject* eff = engine.scene().Create("eff", std::make_unique<RectTransform>(), mgr->UIFixedRoot.Get());
  mgr->m_clickEff = eff;
  // The point is the centre of the 1080 x 2340 screen. The effect's position is turned back into
  // pixels through the same camera, within 0.05 pixel.
  mgr->SetClickEffect({540, 1170, 0});
  EXPECT_TRUE(eff->activeSelf());
  EXPECT_FLOAT_EQ(eff->transform()->localPosition().z, 0);
  glm::vec3 s = mgr->UICamera()->WorldToScreenPoint(eff->transform()->position());
  EXPECT_NEAR(s.x, 540, 0.05f);
  EXPECT_NEAR(s.y, 1170, 0.05f);

  mgr->BtList = {"a"};
  mgr->ListComplete = {1, 2};
  mgr->Clear();
  EXPECT_TRUE(mgr->BtList.empty());
  EXPECT_TRUE(mgr->ListComplete.empty());
}

TEST_F(UIManagerTest, WithoutACanvasInitSaysSoAndCreatesNoRoots) {
  // Destroyed at once, so that Init already finds no tagged canvas. The sceneCanvas pointer must
  // not be used after this.
  engine.DestroyImmediate(sceneCanvas);
  LogCapture log;
  mgr->Init();
  EXPECT_TRUE(log.Contains("no scene object is tagged \"Canvas\""));
  EXPECT_EQ(mgr->getSubRoot("UIFixedRoot"), nullptr);
  EXPECT_FLOAT_EQ(mgr->GetRootWidth(), 0);
  // The camera does not depend on the canvas, so Init still provides it.
  EXPECT_TRUE(mgr->GUICamera);
}

class UIManagerPadTest : public UIManagerTest, public ::testing::WithParamInterface<int> {
 protected:
  // GetParam is static, so it can be used here although the parameter base is constructed after
  // UIManagerTest.
  UIManagerPadTest() : UIManagerTest(GetParam() ? Screen(1536, 2048, 264) : Screen(1080, 2340, 400)) {}
};

TEST_P(UIManagerPadTest, PadScreensNarrowTheLayerRootsTo810Units) {
  const bool pad = GetParam() != 0;
  mgr->Init();
  ASSERT_FLOAT_EQ(mgr->GetRootWidth(), 1080);
  for (RectTransform* r : {mgr->UINormalRoot.Get(), mgr->UIFixedRoot.Get(), mgr->UIPopupRoot.Get()}) {
    SCOPED_TRACE(r->sceneObject()->GetName());
    // Each side gives up 135 units, and 1080 - 2 * 135 = 810. The right offset is negative because
    // it points inwards from the right anchor.
    EXPECT_EQ(r->offsetMin(), pad ? glm::vec2(135, 0) : glm::vec2(0, 0));
    EXPECT_EQ(r->offsetMax(), pad ? glm::vec2(-135, 0) : glm::vec2(0, 0));
    EXPECT_FLOAT_EQ(r->rect().width, pad ? 810 : 1080);
    EXPECT_FLOAT_EQ(r->rect().height, RootRect()->rect().height);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, UIManagerPadTest, ::testing::Values(1, 0),
                         [](const auto& info) { return info.param ? "Pad" : "Phone"; });

}  // namespace
