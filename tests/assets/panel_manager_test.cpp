// Panels from bundles, driven from Lua: the name rule, the two frame ends before the script
// function, one panel per name, where the bundle file is looked for, and what bad names do.
#include "managers_fixture.h"

#include <glm/vec3.hpp>

#include "engine/core/engine.h"

using namespace assets_test;

namespace {

class PanelManagerTest : public ManagersFixture {
 protected:
  void SetUp() override {
    ManagersFixture::SetUp();
    // The layer, position and scale all differ from those a finished panel must have, so a reset
    // that is left out shows up. The tag must survive, and tells which file a panel came from.
    Put("login.assetbundle", {{"LoginPanel", "template", "LoginPanel.json",
                               R"({"tag":"Packaged","layer":"UI","transform":{"position":[5,6,0],"scale":[2,2,2]}})"}});
    Run("mgr = LuaHelper.GetPanelManager()");
  }
  // Looks at the direct children of the panels' parent and gives null when the name is not there,
  // which the tests use to see that a panel is not yet made or already gone.
  engine::Transform* Panel(const std::string& name) {
    for (engine::Transform* c : uiRoot->transform()->children())
      if (c->sceneObject()->GetName() == name) return c;
    return nullptr;
  }
};

TEST_F(PanelManagerTest, APanelComesOutOfItsBundleOnceAndTheScriptHearsTwoFrameEndsLater) {
  // Both requests are made in the same frame, before either panel exists. The first function reads
  // Engine_frame when it runs and not when it is passed, so its note tells the frame it was called
  // in.
  Run("mgr:CreatePanel('Login', function(p) note('first:' .. p.name .. '@' .. Engine_frame) end)\n"
      "mgr:CreatePanel('Login', function(p) note('second') end)");
  // Engine_frame is a plain script global that the test sets by hand; the engine does not move it.
  auto frame = [this](int n) { Run("Engine_frame = " + std::to_string(n)); };
  frame(1);
  EXPECT_EQ(Panel("LoginPanel"), nullptr) << "nothing within the call";
  // The first frame end makes the panel, and the second, with Engine_frame at 2, calls the
  // function.
  engine_.Step(0.02f);
  frame(2);
  engine::Transform* panel = Panel("LoginPanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(uiRoot->transform()->childCount(), 1) << "the second request found the first panel";
  EXPECT_EQ(panel->sceneObject()->tag(), "Packaged");
  // The template asks for the layer "UI", but the panel manager puts its panels on "Default".
  EXPECT_EQ(panel->sceneObject()->layer(), engine::Layers::NameToLayer("Default"));
  EXPECT_EQ(panel->localPosition(), glm::vec3(0.0f));
  EXPECT_EQ(panel->localScale(), glm::vec3(1.0f));
  EXPECT_EQ(Notes(), "") << "the script function waits for the second frame end";
  engine_.Step(0.02f);
  Frames(3);
  // "second" is missing: a request that finds the panel already there never calls its function,
  // even after the extra frames.
  EXPECT_EQ(Notes(), "first:LoginPanel@2");
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "StartCreatePanel------>>>>LoginPanel"));

  // Closed at the end of the frame; then it can be made again.
  Run("mgr:ClosePanel('Login'); mgr:ClosePanel('Nowhere')");
  // ClosePanel leaves the panel in place for the rest of the frame, so it can still be found here;
  // the unknown name is passed over.
  EXPECT_NE(Panel("LoginPanel"), nullptr);
  engine_.Step(0.02f);
  EXPECT_EQ(Panel("LoginPanel"), nullptr);
  Run("mgr:CreatePanel('Login', function(p) note('again') end)");
  // Two frame ends are needed, one for the panel and one for its function.
  Frames(2);
  EXPECT_NE(Panel("LoginPanel"), nullptr);
  EXPECT_EQ(Notes(), "first:LoginPanel@2,again");
}

TEST_F(PanelManagerTest, TheDataDirectorysBundleComesFirstThenThePackagesAndOnlyTheFileNameIsLowerCased) {
  // The tag is the only thing that tells this copy from the packaged one, which says "Packaged".
  Put("login.assetbundle", {{"LoginPanel", "template", "LoginPanel.json", R"({"tag":"Updated"})"}}, &data);
  Put("shop.assetbundle", {{"ShopPanel", "template", "ShopPanel.json", R"({"tag":"Shop"})"}});
  // No function is passed, which is allowed. 'SHOP' opens shop.assetbundle and finds the template
  // ShopPanel, but the panel's name keeps the caller's spelling and becomes SHOPPanel.
  Run("mgr:CreatePanel('Login'); mgr:CreatePanel('SHOP')");
  Frames(2);
  ASSERT_NE(Panel("LoginPanel"), nullptr);
  EXPECT_EQ(Panel("LoginPanel")->sceneObject()->tag(), "Updated");
  ASSERT_NE(Panel("SHOPPanel"), nullptr) << "the package's shop.assetbundle";
  EXPECT_EQ(Panel("SHOPPanel")->sceneObject()->tag(), "Shop");

  // A bundle handed to the scripts stays open until they unload it, and is opened once.
  Run("res = LuaHelper.GetResManager(); b = res:LoadBundle('Shop')");
  // 'Shop' and 'shop' lead to the same file, so both calls must give the same open bundle.
  EXPECT_EQ(Eval("b:Contains('ShopPanel') and b == res:LoadBundle('shop')"), "true");
  EXPECT_EQ(Eval("table.concat(b:GetAllAssetNames(), ',')"), "ShopPanel");
  // After this the resource manager may not hand out the unloaded bundle; the next LoadBundle has
  // to read the file again.
  Run("b:Unload(false)");
  EXPECT_EQ(Eval("res:LoadBundle('shop'):Contains('ShopPanel')"), "true") << "opened again after an unload";
  EXPECT_EQ(Eval("res:LoadBundle('nowhere')"), "nil");
  Run("LuaHelper.GetResManager():initialize(function() note('at once') end)");
  // No frame was stepped, so initialize called its function before it returned.
  EXPECT_EQ(Notes(), "at once");
}

TEST_F(PanelManagerTest, BadNamesMakeNothingCallNothingAndSayWhy) {
  // EmptyPanel has the right name but is a text asset, so finding the name is not enough: it has
  // to be an object template.
  Put("empty.assetbundle",
      {{"Other", "template", "Other.json", "{}"}, {"EmptyPanel", "text", "e.txt", "not a template"}});
  struct Case {
    const char* name;
    const char* logged;
  } cases[] = {
      {"Missing", "no bundle file missing.assetbundle in the data directory or the package"},
      {"Empty", "no object template EmptyPanel in its bundle"},
      {"../login", "refused the bundle name '../login'"},
  };
  // The rows fail at different points: no such file, a bundle without the template, and a name
  // refused because it holds a path.
  for (const Case& c : cases) {
    log.Clear();
    Run(std::string("mgr:CreatePanel('") + c.name + "', function() note('called') end)");
    // One frame more than a successful request needs, so a panel or a call that came late would
    // still be seen.
    Frames(3);
    EXPECT_EQ(uiRoot->transform()->childCount(), 0) << c.name;
    EXPECT_EQ(Notes(), "") << c.name;
    EXPECT_TRUE(log.Contains(c.logged)) << c.name;
  }
}

TEST_F(PanelManagerTest, WithoutAParentNoPanelIsMade) {
  // The fixture's parentSource holds the root through a Ref, which tests null once the object is
  // destroyed, so the panel manager is given no parent. uiRoot itself is a plain pointer and must
  // not be used after this.
  engine::DestroyImmediate(uiRoot);
  Run("mgr:CreatePanel('Login', function() note('called') end)");
  Frames(3);
  EXPECT_EQ(Notes(), "");
  EXPECT_TRUE(log.Contains("PanelManager: no parent to create LoginPanel under"));
  EXPECT_EQ(Eval("mgr.Parent"), "nil");
}

TEST_F(PanelManagerTest, TheResourceManagerSaysGoodbye) {
  // Destroyed at once and not at the end of the frame, so the line is already in the log for the
  // next check.
  engine::DestroyImmediate(
      Tessel::AppFacade::Instance().GetManager<Tessel::ResourceManager>(Tessel::ManagerName::Resource));
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "~ResourceManager was destroy!"));
}

}  // namespace
