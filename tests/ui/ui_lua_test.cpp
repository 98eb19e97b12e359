// The scripts' view of the UI manager and KvUtil's screen group.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/object_template.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/app_facade.h"
#include "lua/binder.h"
#include "lua/state.h"
#include "shell/shell.h"
#include "ui/ui_manager.h"

using namespace engine;

namespace {

TEST(UIManagerScripts, LayerRootsCamerasAndPreLoadFromLua) {
  EngineOptions o;
  o.platform.screenWidth = 1080;
  o.platform.screenHeight = 2340;
  o.platform.screenDpi = 400;
  o.platform.packageContentPath = std::string(COVE_SOURCE_DIR) + "/content/demo/";
  Engine engine(o);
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
  state.PushPath("called");
  EXPECT_EQ(lua_tointeger(state.L(), -1), 1);
  lua_pop(state.L(), 1);
  Resources::Clear();
  Tessel::AppFacade::Shutdown();
}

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
  ASSERT_TRUE(tmpl) << error;
  tmpl->Instantiate();
  lua::State state;
  shell::BindAll(state);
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
  EXPECT_TRUE(engine.scene().Find("Panel/Mute")->GetComponent<Toggle>()->isOn());
  EXPECT_EQ(engine.scene().Find("Panel/Title")->GetComponent<Text>()->text(), "后台下载 1/3");
}

}  // namespace
