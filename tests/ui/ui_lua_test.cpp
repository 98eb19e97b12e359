// The scripts' view of the UI manager and KvUtil's screen group.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "assets/object_pool_manager.h"
#include "engine/content/object_template.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/app_facade.h"
#include "lua/binder.h"
#include "lua/state.h"
#include "shell/shell.h"
#include "ui/ui_manager.h"

using namespace engine;

namespace {

// The first script sets the manager up on an instantiated Canvas, and the second exercises the
// slots filled from C++ in between. The order matters: Init needs the canvas and the event system
// in the scene, and getRoot is used from C++ only after it.
TEST(UIManagerScripts, LayerRootsCamerasAndPreLoadFromLua) {
  EngineOptions o;
  o.platform.screenWidth = 1080;
  o.platform.screenHeight = 2340;
  o.platform.screenDpi = 400;
  o.platform.packageContentPath = std::string(COVE_SOURCE_DIR) + "/content/demo/";
  Engine engine(o);
  // Resources is reached through static calls, so anything loaded earlier is dropped before this
  // engine's own content path is used.
  Resources::Clear();
  auto* mgr = engine.scene().Create("GameManager")->AddComponent<Tessel::UIManager>();
  ASSERT_TRUE(Resources::Load("Canvas"));
  Resources::Load("Canvas")->Instantiate();
  engine.scene().Create("EventSystem")->SetTag("EventSystem");
  engine.scene().FindWithTag("EventSystem")->AddComponent<EventSystem>();

  lua::State state;
  shell::BindAll(state);
  lua::Push(state.L(), mgr);
  lua_setglobal(state.L(), "mgr");
  // PreLoad must not call its function before it returns, so called is still 0 at the end of the
  // script and is read again after one engine step. Clear empties the list that was assigned from
  // a Lua table.
  ASSERT_TRUE(state.DoString(R"(
    mgr:Init()
    local fixed = mgr:getSubRoot("UIFixedRoot")
    assert(fixed ~= nil and fixed:GetSiblingIndex() == 1, "fixed root")
    assert(mgr:getSubRoot("uifixedroot") == nil, "case-sensitive")
    assert(mgr:GetRootWidth() == 1080, "root width")
    assert(fixed.sizeDelta.x == 0 and fixed.offsetMin.x == 0, "covers the canvas")
    assert(mgr.UICamera ~= nil and mgr:getMainCamera().name == "GUICamera", "camera")
    assert(mgr.UICanvas.worldCamera ~= nil, "render camera")
    mgr.BtList = {"a", "b"}
    assert(#mgr.BtList == 2)
    mgr:Clear()
    assert(#mgr.BtList == 0)
    local m = KvUtil.AdpScreen()
    assert(m.x == 0 and m.y == 90, "margins")
    assert(KvUtil.screenAspaceVal() == 0 and KvUtil.GetScreenHight() == 2340)
    called = 0
    mgr:PreLoad(function() called = called + 1 end)
    assert(called == 0, "not during the call")
  )"));
  engine.Step(1.0f / 60);
  // PushPath leaves the value on the Lua stack, and the lua_pop below takes it off again to keep
  // the stack balanced.
  state.PushPath("called");
  EXPECT_EQ(lua_tointeger(state.L(), -1), 1);
  lua_pop(state.L(), 1);

  // The slots nothing in the shell fills: a click effect and the tower with its camera.
  SceneObject* effect = engine.scene().Create("ClickEffect", std::make_unique<RectTransform>(), mgr->getRoot());
  mgr->m_clickEff = effect;
  SceneObject* tower = engine.scene().Create("Tower");
  // The child is a bare transform without a Camera component, so the script's check on towerCamera
  // needs only a child of this name under the tower.
  engine.scene().Create("Camera", std::make_unique<Transform>(), tower->transform());
  mgr->mTower = tower;
  // The pool manager is registered before the script runs, because mgr.Pool is compared there with
  // the one LuaHelper returns. The facade is a singleton, so Shutdown at the end takes it down
  // again.
  Tessel::AppFacade::Instance().AddManager<Tessel::ObjectPoolManager>("ObjectPoolManager");
  lua::Push(state.L(), effect);
  lua_setglobal(state.L(), "effect");
  // IgnoreEvent takes the enabled state to set: false turns input off and true turns it on. A
  // UIEvent set to nil stays nil when read, so the next IgnoreEvent has nothing to switch and must
  // simply not raise. The effect is deactivated first, so finding it active shows that
  // SetClickEffect switched it on.
  ASSERT_TRUE(state.DoString(R"(
    local root = mgr:getRoot()
    assert(root == mgr.UICanvas.transform and root.sceneObject.name == "Canvas", "root")
    assert(mgr:getSubRoot("UIPopupRoot").parent == root, "layer roots under the root")
    local events = mgr.UIEvent
    assert(events ~= nil and events.sceneObject.tag == "EventSystem", "event system")
    mgr:IgnoreEvent(false)
    assert(not events.enabled, "input off")
    mgr:IgnoreEvent(true)
    assert(events.enabled, "input on")
    mgr.UIEvent = nil
    assert(mgr.UIEvent == nil)
    mgr:IgnoreEvent(false)                 -- without an event system: nothing
    mgr.UIEvent = events
    mgr.ModelRoot = root
    assert(mgr.ModelRoot == root, "model root")
    mgr.ListComplete = {3, 4}
    assert(#mgr.ListComplete == 2 and mgr.ListComplete[2] == 4)
    mgr:Clear()
    assert(#mgr.ListComplete == 0, "cleared")
    local cam = mgr.UICamera
    assert(mgr.WorldCamera == nil and mgr.ClanCamera == nil, "set by the scripts only")
    mgr.WorldCamera = cam
    mgr.ClanCamera = cam
    assert(mgr.WorldCamera == cam and mgr.ClanCamera == cam)
    assert(mgr.towerCamera.sceneObject.name == "Camera", "tower camera")
    assert(mgr.Pool ~= nil and mgr.Pool == LuaHelper.GetPoolManager(), "the pool manager")
    effect:SetActive(false)
    mgr:SetClickEffect(Vector3.New(540, 1170, 0))
    assert(effect.activeSelf and effect.transform.localPosition.z == 0, "replayed at the touch")
    mgr:BattleStart(true)                  -- without an input manager: nothing
  )"));
  // (540, 1170) is the middle of the 1080x2340 screen. The world x must match what the UI camera
  // gives for the same point, within a tolerance for rounding.
  EXPECT_NEAR(effect->transform()->position().x, mgr->UICamera()->ScreenToWorldPoint({540, 1170, 0}).x, 1e-3f);
  Resources::Clear();
  Tessel::AppFacade::Shutdown();
}

// The ScrollRect names its content by a path that starts below the panel, "List/Content". The
// content is 500 high in a list of 100, which leaves 400 to scroll; with nothing to scroll, the
// position set by the test would mean little. Mute gives no isOn, so the test also sees the
// toggle's default of off.
const char* kControlsPanel = R"({
  "name": "Panel", "transform": { "type": "RectTransform" }, "components": [ { "type": "Canvas" } ],
  "children": [
    { "name": "Music", "transform": { "type": "RectTransform", "sizeDelta": [200, 20] },
      "components": [ { "type": "Slider", "maxValue": 100, "wholeNumbers": true, "value": 40 } ] },
    { "name": "Mute", "transform": { "type": "RectTransform" },
      "components": [ { "type": "Image" }, { "type": "Toggle" } ] },
    { "name": "Name", "transform": { "type": "RectTransform" },
      "components": [ { "type": "InputField", "characterLimit": 3 } ] },
    { "name": "Title", "transform": { "type": "RectTransform" }, "components": [ { "type": "Text" } ] },
    { "name": "List", "transform": { "type": "RectTransform", "sizeDelta": [100, 100] },
      "components": [ { "type": "ScrollRect", "content": "List/Content", "horizontal": false } ],
      "children": [ { "name": "Content", "transform": { "type": "RectTransform", "sizeDelta": [0, 500] } } ] }
  ]
})";

TEST(UIControlsScripts, ScriptsReadAndSetTheControlsValues) {
  Engine engine;
  std::string error;
  auto tmpl = ObjectTemplate::Parse(kControlsPanel, "Panel", &error);
  // The test stops here when parsing fails, since the next line goes through the pointer; the
  // parser's message is printed with the failure.
  ASSERT_TRUE(tmpl) << error;
  tmpl->Instantiate();
  lua::State state;
  shell::BindAll(state);
  // Setters adjust what they are given, so the script reads each value back: 55.4 becomes 55 on a
  // whole-number slider, which is 0.55 of its range to 100, and "abcdef" is cut to the limit of 3.
  // A vertical position of 0 is the bottom of the list, compared with a tolerance.
  ASSERT_TRUE(state.DoString(R"(
    local music = SceneObject.Find("Panel/Music"):GetComponent("Slider")
    assert(music.value == 40 and music.maxValue == 100 and music.wholeNumbers, "slider loaded")
    music.value = 55.4
    assert(music.value == 55 and math.abs(music.normalizedValue - 0.55) < 1e-6, "whole numbers")
    local mute = SceneObject.Find("Panel/Mute"):GetComponent("Toggle")
    assert(mute.isOn == false and mute.interactable, "toggle")
    mute.isOn = true
    local name = SceneObject.Find("Panel/Name"):GetComponent("InputField")
    name.text = "abcdef"
    assert(name.text == "abc", "character limit")
    local list = SceneObject.Find("Panel/List"):GetComponent("ScrollRect")
    list.verticalNormalizedPosition = 0
    assert(math.abs(list.verticalNormalizedPosition) < 1e-4, "scrolled to the bottom")
    list:StopMovement()
    local title = SceneObject.Find("Panel/Title"):GetComponent("Text")
    title.text = "后台下载 1/3"
    assert(title.text == "后台下载 1/3", "label")
  )"));
  // Reading the values again from C++ shows that the script changed the components themselves, and
  // that the Chinese label came through Lua unaltered.
  EXPECT_TRUE(engine.scene().Find("Panel/Mute")->GetComponent<Toggle>()->isOn());
  EXPECT_EQ(engine.scene().Find("Panel/Title")->GetComponent<Text>()->text(), "后台下载 1/3");
}

}  // namespace
