// Bundles rebuilt while the game runs: reopened in place, their assets handed to their users,
// their pools dropped and their panels made again where they were.
#include "managers_fixture.h"

#include "assets/bundle_reload.h"
#include "assets/delay_destroy.h"
#include "engine/content/asset_bundle.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

using namespace assets_test;

namespace {

// Builds both versions of the bundle. The panel's and the star's Image name the sprite "icon" of
// this same bundle, so a new iconFill must show in each of them, while the title tells which
// version a panel came from. An iconFill of 10 reads back as a red of 10/255, one of 200 as
// 200/255.
std::vector<Asset> Login(const std::string& title, uint8_t iconFill) {
  const std::string panel = R"({"name": "LoginPanel", "components": [{"type": "Image", "sprite": "icon"}],
    "children": [{"name": "Title", "components": [{"type": "Text", "text": ")" +
                            title + R"("}]}]})";
  return {{"LoginPanel", "template", "LoginPanel.json", panel},
          {"LoginStar", "template", "LoginStar.json",
           R"({"components": [{"type": "Image", "sprite": "icon"}, {"type": "delayDestroy", "duration": 5}]})"},
          {"icon", "sprite", "icon.png", Png(4, 4, iconFill)}};
}

class BundleReloadTest : public ManagersFixture {
 protected:
  void SetUp() override {
    ManagersFixture::SetUp();
    Put("login.assetbundle", Login("old", 10));
  }
  // Looks through the direct children only and gives the first match, or null when none has the
  // name.
  engine::Transform* Child(const std::string& name) {
    for (engine::Transform* c : uiRoot->transform()->children())
      if (c->sceneObject()->GetName() == name) return c;
    return nullptr;
  }
  std::string Title() {
    engine::Transform* p = Child("LoginPanel");
    auto* t = p ? p->Find("Title") : nullptr;
    return t ? t->sceneObject()->GetComponent<engine::Text>()->text() : "<none>";
  }
};

TEST_F(BundleReloadTest, ARebuiltBundleIsTakenInWhereverItIsUsed) {
  // Other takes sibling index 0 and the panel index 1, the numbers the place and the child count
  // are checked against after the reload.
  engine_.scene().Create("Other", uiRoot->transform());  // the panel comes second among its siblings
  // The panel's function notes the title it sees, so the notes later show which versions it was
  // called for. The pool goes by the bundle's name, "login", and that is what cachName must hold
  // for inUse to belong to it.
  Run("LuaHelper.GetPanelManager():CreatePanel('Login', function(p)\n"
      "  note('made:' .. p.transform:Find('Title'):GetComponent('Text').text) end)\n"
      "LuaHelper.GetPoolManager():LuaGetPool('login', 'LoginStar', 2, 4, function(go)\n"
      "  inUse = go; go:GetComponent('delayDestroy').cachName = 'login' end)");
  // CreatePanel does its work at frame ends, so neither the title nor the note can be read
  // straight after the call.
  Frames(3);
  ASSERT_EQ(Title(), "old");
  EXPECT_EQ(Notes(), "made:old");
  // A user of a sprite of the bundle, beside the panel's own.
  auto bundle = Tessel::AppFacade::Instance()
                    .GetManager<Tessel::ResourceManager>(Tessel::ManagerName::Resource)
                    ->LoadBundle("login");
  ASSERT_TRUE(bundle);
  auto* holder = engine_.scene().Create("Holder")->AddComponent<engine::Image>();
  // Holder lies outside both the panel and the pool, so making those again does not refresh it: it
  // has to be reached as a user of the sprite itself.
  holder->SetSprite(bundle->LoadAsset<engine::Sprite>("icon"));

  // The same file name now exists in the data directory too, which is looked in before the
  // package, so a reopened "login" reads this copy.
  Put("login.assetbundle", Login("new", 200), &data);  // what the update stored
  // Only the first name is a bundle this test has opened. The other two must drop out without an
  // error, as the exact lists below show.
  const Tessel::BundleReload r = Tessel::ReloadBundleFiles({"login.assetbundle", "lua/lua.assetbundle", "version.txt"});
  EXPECT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.reopened, std::vector<std::string>{"login.assetbundle"});
  EXPECT_EQ(r.panels, std::vector<std::string>{"LoginPanel"});
  EXPECT_EQ(r.pools, std::vector<std::string>{"login"});
  // The pool's stars show the icon as well, so the count is only bounded from below.
  EXPECT_GE(r.replaced, 2) << "the holder's sprite and the old panel's";
  EXPECT_EQ(holder->sprite()->texture()->GetPixel(0, 0).r, 200 / 255.0f);
  EXPECT_EQ(bundle->LoadAsset<engine::ObjectTemplate>("LoginPanel")->Instantiate()->GetName(), "LoginPanel")
      << "whoever holds the bundle reads the new file";
  EXPECT_EQ(Eval("inUse:GetComponent('delayDestroy').needDes"), "true")
      << "a copy in use is destroyed instead of going back to a pool made again";
  // The reload drops the pool and does not make it again; that waits for the next LuaGetPool.
  EXPECT_FALSE(pools->isExist("login"));

  Frames(4);
  EXPECT_EQ(Title(), "new");
  EXPECT_EQ(Child("LoginPanel")->GetSiblingIndex(), 1) << "in its old place";
  // Other and one panel make 2; a count of 3 would mean that the old panel stayed beside the new
  // one.
  EXPECT_EQ(uiRoot->transform()->childCount(), 2) << "the old panel is gone";
  EXPECT_EQ(Notes(), "made:old,made:new") << "the panel's function hears of the new one";
  Run("LuaHelper.GetPoolManager():LuaGetPool('login', 'LoginStar', 1, 4, function(go) fresh = go end)");
  ASSERT_TRUE(pools->isExist("login")) << "made again from the new bundle";
  EXPECT_EQ(Eval("fresh ~= inUse"), "true");
  // Makes a copy from the pool's own template, so the check covers the copies still to come and
  // not just the one handed out above.
  EXPECT_EQ(pools->GetPool("login")
                ->poolTemplate->Instantiate()
                ->GetComponent<engine::Image>()
                ->sprite()
                ->texture()
                ->GetPixel(0, 0)
                .r,
            200 / 255.0f);

  // A file that is no bundle leaves the bundle, and the panel, as they were.
  ASSERT_TRUE(engine::WriteFileAtomic(data / "login.assetbundle", "not a bundle"));
  const Tessel::BundleReload broken = Tessel::ReloadBundleFiles({"login.assetbundle"});
  EXPECT_NE(broken.error.find("login.assetbundle"), std::string::npos) << broken.error;
  // A file that fails is named in the error and is left out of the lists, so a caller can tell
  // what was really taken in.
  EXPECT_TRUE(broken.reopened.empty());
  EXPECT_TRUE(broken.panels.empty());
  // Gives a panel that was wrongly being made again the time to appear before the title is read.
  Frames(2);
  EXPECT_EQ(Title(), "new");
  EXPECT_TRUE(log.Contains("Reload: bundle login.assetbundle stays as it was"));
}

}  // namespace
