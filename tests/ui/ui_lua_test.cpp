// The scripts' view of the UI manager and KvUtil's screen group.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/object_template.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/ui/event_system.h"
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

}  // namespace
