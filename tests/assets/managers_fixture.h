#pragma once
// The bundle fixture with the asset managers registered on "GameManager" as start-up adds
// them, and a Lua state with every bound class, so tests drive them from scripts.
#include "lua/compat.h"

#include <string>

#include "assets/object_pool_manager.h"
#include "assets/panel_manager.h"
#include "assets/resource_manager.h"
#include "bundle_fixture.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "framework/app_facade.h"
#include "framework/lua_manager.h"
#include "framework/manager_name.h"
#include "lua/state.h"
#include "support/lua_text.h"

namespace assets_test {

class ManagersFixture : public BundleFixture {
 protected:
  void SetUp() override {
    Tessel::AppFacade::Shutdown();
    BundleFixture::SetUp();
    Loader();
    auto& facade = Tessel::AppFacade::Instance();
    // The scripts' host, so calls by module and name (Util.CallMethod) reach the tests' Lua.
    facade.AddManager<Tessel::LuaManager>(Tessel::ManagerName::Lua);
    state = Tessel::LuaManager::Instance()->state();
    facade.AddManager<Tessel::ResourceManager>(Tessel::ManagerName::Resource);
    facade.AddManager<Tessel::ObjectPoolManager>(Tessel::ManagerName::ObjectPool);
    facade.AddManager<Tessel::PanelManager>(Tessel::ManagerName::Panel);
    pools = facade.GetManager<Tessel::ObjectPoolManager>(Tessel::ManagerName::ObjectPool);
    panels = facade.GetManager<Tessel::PanelManager>(Tessel::ManagerName::Panel);
    uiRoot = engine_.scene().Create("UINormalRoot");
    panels->parentSource = [root = engine::Ref<engine::SceneObject>(uiRoot)] {
      return root ? root->transform() : nullptr;
    };
    ASSERT_TRUE(
        state->DoString("weak = setmetatable({}, {__mode = 'v'}); notes = {}\n"
                        "function note(s) notes[#notes + 1] = tostring(s) end",
                        "=fixture"));
  }
  void TearDown() override {
    Tessel::ObjectPoolManager::releaseList.clear();
    BundleFixture::TearDown();
    Tessel::AppFacade::Shutdown();
  }

  // Runs a chunk; the test fails with the script's error.
  void Run(const std::string& code) { ASSERT_TRUE(state->DoString(code, "=test")) << code; }
  // A Lua expression as tostring shows it.
  std::string Eval(const std::string& expr) {
    if (!state->DoString("__eval = tostring(" + expr + ")", "=eval")) return "<error>";
    return testing_support::GlobalText(state->L(), "__eval");
  }
  std::string Notes() { return Eval("table.concat(notes, ',')"); }

  engine::LogCapture log;
  lua::State* state = nullptr;
  Tessel::ObjectPoolManager* pools = nullptr;
  Tessel::PanelManager* panels = nullptr;
  engine::SceneObject* uiRoot = nullptr;
};

}  // namespace assets_test
