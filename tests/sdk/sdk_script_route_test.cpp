// The listener's calls reach real script functions through the Lua host by module and name.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/app_facade.h"
#include "sdk/sdk_manager.h"
#include "framework/lua_manager.h"
#include "framework/manager_name.h"
#include "sdk_fixture.h"

using namespace qelsdk;

namespace {

class ScriptRoute : public SdkFixture {
 protected:
  void SetUp() override {
    Start("android");
    // Managers left in the shared facade by an earlier test are dropped before new ones are added.
    Tessel::AppFacade::Shutdown();
    eng->scene().Create("GameManager");
    Tessel::AppFacade::Instance().AddManager<Tessel::LuaManager>(Tessel::ManagerName::Lua);
    host = Tessel::LuaManager::Instance();
    ASSERT_NE(host, nullptr);
    SetLuaCallSink({});  // through the host, not the record
    // Each stub appends its name and its arguments, joined by commas, to `seen`, so both the order
    // of the calls and their arguments can be compared as one string.
    ASSERT_TRUE(host->state()->DoString(R"lua(
      seen = {}
      local function note(name) return function(...) seen[#seen + 1] = name .. "(" .. table.concat({...}, ",") .. ")" end end
      Account = { LoginSucc = note("LoginSucc"), LoginFail = note("LoginFail"), AntiState = note("AntiState") }
      VipMgr = { PayFinish = note("PayFinish"), PayFail = note("PayFail") }
      PlatformSdk = { ExitPanel = note("ExitPanel") }
    )lua"));
    QelSdkImp::Instance().Init();
  }
  // Undoes SetUp in reverse: the facade's managers go first, then what the base fixture set up.
  void TearDown() override {
    Tessel::AppFacade::Shutdown();
    SdkFixture::TearDown();
  }
  std::string Seen() {
    auto r = host->CallFunction("table.concat", {lua::Value(*Global("seen")), lua::Value(" ")});
    return r && !r->empty() ? (*r)[0].AsString() : "<none>";
  }
  std::optional<lua::Ref> Global(const char* name) {
    lua_State* L = host->state()->L();
    lua_getglobal(L, name);
    // The reference is taken while the value is still on top of the stack; the pop after it leaves
    // the stack as it was found.
    lua::Ref r = lua::Ref::FromStack(L, -1);
    lua_pop(L, 1);
    return r;
  }
  Tessel::LuaManager* host = nullptr;
};

TEST_F(ScriptRoute, CallbacksReachTheScriptsInOrder) {
  Deliver("LoginSuccess", "{}");
  Deliver("LoginSuccess", R"({"uid": 1001, "name": "Ann"})");
  Deliver("onPayCancel", "{}");
  Deliver("OnPlatformExit", R"({"showGameExit": 1})");
  Deliver("PlayVideoAdShow", "{}");  // no such script function: nothing happens, no error
  // An empty answer calls LoginSucc with no argument at all, and one cancelled payment calls two
  // functions, PayFinish and then PayFail.
  EXPECT_EQ(Seen(), "LoginSucc() LoginSucc(uid=1001&name=Ann) PayFinish() PayFail() ExitPanel()");
}

TEST_F(ScriptRoute, ScriptsReachTheManagerInstanceThroughLuaHelper) {
  Tessel::AppFacade::Instance().AddManager<SDKManager>(Tessel::ManagerName::SDK);
  // SaveImage() marks the manager busy before it returns, so `busy` is true although no frame has
  // passed; the file itself is looked for only after the two frames below.
  ASSERT_TRUE(host->state()->DoString(R"lua(
    local m = LuaHelper.GetSDKManager()
    meta = m:GetMetaInt("SubChannel")
    m:SaveImage()
    busy = m.isProcessing
  )lua"));
  auto meta = host->CallFunction("tostring", {lua::Value(*Global("meta"))});
  ASSERT_TRUE(meta && !meta->empty());
  EXPECT_EQ((*meta)[0].AsString(), "0");
  // Run through Lua's tostring so that the boolean can be compared as text.
  auto busy = host->CallFunction("tostring", {lua::Value(*Global("busy"))});
  EXPECT_EQ((*busy)[0].AsString(), "true");
  eng->StepFrames(2, 0.016f);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "screenshot.png"));
}

}  // namespace
