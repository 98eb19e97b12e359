// Materials as the scripts use them: loaded from a bundle, put on renderers (shared or as the
// renderer's own copy), tinted, given a texture and scrolled.
#include <gtest/gtest.h>

#include "managers_fixture.h"
#include "support/lua_text.h"

using namespace assets_test;

namespace {

class MaterialScripts : public ManagersFixture {
 protected:
  void SetUp() override {
    ManagersFixture::SetUp();
    Run("cache = KvAssetCacheMgr.Instance\n"
        "cache:LoadMaterial('ui_main', 'gray', function(m) gray = m end)\n"
        "cache:LoadSprite('ui_main', 'star', function(s) star = s end)\n"
        "a = SceneObject.New('a'):AddComponent('MeshRenderer')\n"
        "b = SceneObject.New('b'):AddComponent('MeshRenderer')");
    StepUntil([&] { return Eval("gray ~= nil and star ~= nil") == "true"; });
    ASSERT_EQ(Eval("gray ~= nil and star ~= nil"), "true");
  }
};

TEST_F(MaterialScripts, RenderersShareAnAssignedMaterialUntilOneTakesItsOwnCopy) {
  Run("a.sharedMaterial = gray; b.material = gray");
  EXPECT_EQ(Eval("a.sharedMaterial == gray and b.sharedMaterial == gray"), "true");

  // Reading `material` gives the renderer a copy of its own, which it then draws with.
  Run("mine = a.material");
  EXPECT_EQ(Eval("mine ~= gray and a.sharedMaterial == mine and a.material == mine"), "true");
  EXPECT_EQ(Eval("mine.name .. ':' .. mine.shader"), "gray (Instance):UI/Gray");
  Run("mine:SetColor('_TintColor', Color.New(1, 0, 0, 0.5)); mine.color = Color.New(0, 1, 0, 1)\n"
      "mine.mainTextureOffset = Vector2.New(0.25, 0); mine.mainTextureScale = Vector2.New(2, 1)");
  EXPECT_EQ(Eval("mine:GetColor('_TintColor').g .. ':' .. mine:GetColor('_TintColor').a .. ':' .. mine.color.r"),
            testing_support::AsPrinted("0.0:0.5:0.0"));
  EXPECT_EQ(Eval("mine.mainTextureOffset.x .. ':' .. mine.mainTextureScale.x"), testing_support::AsPrinted("0.25:2.0"));
  EXPECT_EQ(Eval("gray:GetColor('_TintColor').g .. ':' .. gray.mainTextureOffset.x .. ':' .. b.sharedMaterial.color.r"),
            testing_support::AsPrinted("1.0:0.0:1.0"))
      << "the shared material and the other renderer are untouched";

  // A texture set on the shared material shows through every renderer sharing it.
  EXPECT_EQ(Eval("gray.mainTexture"), "nil");
  Run("gray.mainTexture = star.texture");
  EXPECT_EQ(Eval("b.sharedMaterial.mainTexture == star.texture and b.sharedMaterial.mainTexture.width"), "4");

  // nil clears; an object of another class is refused with the script's error.
  Run("b.material = nil; gray.mainTexture = nil");
  EXPECT_EQ(Eval("tostring(b.sharedMaterial) .. ':' .. tostring(gray.mainTexture)"), "nil:nil");
  Run("ok, err = pcall(function() a.sharedMaterial = star end)");
  EXPECT_EQ(Eval("ok"), "false");
  EXPECT_NE(Eval("err").find("Material expected"), std::string::npos) << Eval("err");
  EXPECT_EQ(Eval("a.sharedMaterial == mine"), "true");
}

}  // namespace
