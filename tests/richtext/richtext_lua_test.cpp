// The scripts' side: setting a chat line, listening to its links and taps, a hyperlink tap
// reaching the Account script, the typewriters started from Lua.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "framework/app_facade.h"
#include "framework/lua_manager.h"
#include "framework/manager_name.h"
#include "lua/state.h"
#include "lua/binder.h"
#include "richtext/chat_link_text.h"
#include "richtext/createwriter_effect.h"
#include "richtext/hyperlink_text.h"
#include "richtext/hyperlink_text_click.h"
#include "richtext/link_sprite_text.h"
#include "richtext/pic_mix_text.h"
#include "richtext/typewriter_effect.h"
#include "rich_fixture.h"
#include "support/lua_text.h"
#include "support/media.h"
#include "support/test_dirs.h"

using namespace richtext;
using richtext_test::RichFixture;

namespace {

// Runs the rich texts through a live Lua state on top of the base fixture's screen, font and
// sprite recorder. A test builds its texts in C++, drives them with Run, and reads results back
// either from the component itself or from Lua globals through Global. Failures inside a script
// show up as Run returning false, so scripts can check themselves with Lua's assert.
class RichTextScripts : public RichFixture {
 protected:
  // Shuts the facade down before building anything, because it is a process-wide singleton and a
  // manager kept from an earlier test would carry its Lua globals into this one. The lua pointer
  // is borrowed from the manager and is never deleted here.
  RichTextScripts() {
    Tessel::AppFacade::Shutdown();
    engine.scene().Create("GameManager");
    Tessel::AppFacade::Instance().AddManager<Tessel::LuaManager>(Tessel::ManagerName::Lua);
    lua = Tessel::LuaManager::Instance()->state();
  }
  // Runs before the base destructor, so the scripts and the listeners they hold go while the
  // engine, the canvas and the texts still exist.
  ~RichTextScripts() override { Tessel::AppFacade::Shutdown(); }
  bool Run(const std::string& code) { return lua->DoString(code); }
  std::string Global(const std::string& path) {
    lua->PushPath(path);
    std::string s = lua_isstring(lua->L(), -1) ? lua_tostring(lua->L(), -1) : "<none>";
    lua_pop(lua->L(), 1);
    return s;
  }
  // The pointer event data a script holds (as a pointer binding receives it), as a global.
  void SetEventData(const char* name, glm::vec2 p) {
    engine::PointerEventData data;
    // Press and current position are the same point, so the data describes a tap and not a drag.
    data.position = data.pressPosition = p;
    lua::Push(lua->L(), data);
    lua_setglobal(lua->L(), name);
  }
  // Spreads a point over two number globals: "link" becomes linkx and linky, ready for the
  // bindings that take plain coordinates.
  void SetPoint(const char* name, glm::vec2 p) {
    lua_pushnumber(lua->L(), p.x);
    lua_setglobal(lua->L(), (std::string(name) + "x").c_str());
    lua_pushnumber(lua->L(), p.y);
    lua_setglobal(lua->L(), (std::string(name) + "y").c_str());
  }
  lua::State* lua = nullptr;
};

TEST_F(RichTextScripts, ScriptsSetAChatLineAndHearItsTaps) {
  ChatLinkText* t = MakeText<ChatLinkText>({600, 100});
  t->sceneObject()->SetName("Chat");
  // The text mixes an anchor with the bracket form of a picture, and the one listener factory tags
  // each entry with its kind, so a single string records both what was raised and in which order.
  ASSERT_TRUE(Run(R"(
    chat = SceneObject.Find("Canvas/Chat"):GetComponent("ChatLinkText")
    chat.text = "go to <a href=shop>the shop</a> [quad name=emoji_01 size=16 width=1 id=7][-]"
    heard = ""
    local function hear(kind) return function(v) heard = heard .. kind .. ":" .. v .. ";" end end
    chat.onHrefClick:AddListener(hear("href"))
    chat.onImageClick:AddListener(hear("image"))
    ChatLinkText.funLoadSprite = function(name) return name end
    assert(ChatLinkText.funLoadSprite("x") == "x")
  )"));
  // Link ranges can be tapped and picture boxes read only after a layout, so a frame has to pass
  // first.
  Frame();
  ASSERT_TRUE(Run("chatText = chat.text"));
  // Reading the text gives markup and not the coloured output: the anchor is as written, while the
  // bracket picture has turned into a quad tag.
  EXPECT_EQ(Global("chatText"), "go to <a href=shop>the shop</a> <quad name=emoji_01 size=16 width=1 id=7/>");
  // The index counts the rewritten text: 6 characters of "go to " and 12 of "<color=blue>" put the
  // link's start at 18, so this aims at 20, the "e" of "the".
  SetPoint("link", CentreOf(*t, t->m_HrefInfos[0].startIndex + 2));
  SetPoint("pic", Screen(*t, t->m_ImageInfos[0].ImageBoxes[0].center()));
  ASSERT_TRUE(Run("chat:OnPointerClick(linkx, linky) chat:OnPointerClick(picx, picy)"));
  // endIndex is inclusive, so this lands on the last letter of the link.
  Tap(CentreOf(*t, t->m_HrefInfos[0].endIndex));  // through the event system as well
  EXPECT_EQ(Global("heard"), "href:shop;image:id=7;href:shop;");
  // The same point that raised the link before must now leave the record unchanged.
  ASSERT_TRUE(Run("chat.onHrefClick:RemoveAllListeners() chat:OnPointerClick(linkx, linky)"));
  EXPECT_EQ(Global("heard"), "href:shop;image:id=7;href:shop;");
}

// The rich texts are texts to the scripts: the members of the text they extend, and a look-up
// by the text's class name.
TEST_F(RichTextScripts, RichTextsAreTextsToTheScripts) {
  ChatLinkText* chat = MakeText<ChatLinkText>({600, 100});
  chat->sceneObject()->SetName("Chat");
  PicMixText* pic = MakeText<PicMixText>({600, 100});
  pic->sceneObject()->SetName("Pic");
  LinkSpriteText* link = MakeText<LinkSpriteText>({600, 100});
  link->sceneObject()->SetName("Link");
  HyperlinkText* hyper = MakeText<HyperlinkText>({600, 100});
  hyper->sceneObject()->SetName("Hyper");
  // Equality matters here: looking the component up as Text or as Graphic has to give values that
  // compare equal in Lua. The alpha 0.5 is exact in binary, so it survives the trip through a
  // float and can be compared with ==.
  ASSERT_TRUE(Run(R"(
    for _, name in ipairs({"Chat", "Pic", "Link", "Hyper"}) do
      local obj = SceneObject.Find("Canvas/" .. name)
      local t = obj:GetComponent("Text")
      assert(t ~= nil, name .. ": GetComponent('Text') finds the rich text")
      assert(t == obj:GetComponent("Graphic") and t.sceneObject == obj, name)
      t.fontSize = 22
      t.color = Color.New(1, 0, 0, 0.5)
      t.raycastTarget = false
      assert(t.fontSize == 22 and t.color.a == 0.5 and not t.raycastTarget, name)
    end
    chat = SceneObject.Find("Canvas/Chat"):GetComponent("ChatLinkText")
    chat.text = "<a href=x>y</a>"
    assert(chat.fontSize == 22 and chat.text == "<a href=x>y</a>", "its own text stays the markup")
    assert(SceneObject.Find("Canvas/Chat"):GetComponent("Image") == nil)
  )"));
  // Checks from the C++ side that the scripts wrote to the components themselves and not to some
  // copy held by Lua.
  for (engine::Text* t : std::vector<engine::Text*>{chat, pic, link, hyper}) {
    EXPECT_EQ(t->fontSize(), 22);
    EXPECT_FLOAT_EQ(t->color().r, 1.0f);
    EXPECT_FALSE(t->raycastTarget);
  }
}

TEST_F(RichTextScripts, AHyperlinkTapReachesTheAccountScript) {
  ASSERT_TRUE(Run(R"(
    Account = {}
    function Account.HyperlinkListener(target) Account.got = target end
  )"));
  HyperlinkText* t = MakeText<HyperlinkText>({600, 100});
  t->sceneObject()->AddComponent<HyperlinkTextClick>();
  engine::LogCapture log;
  t->SetText("read <a href=notice>the notice</a>");
  Frame();
  EXPECT_EQ(t->m_OutputText, "read <color=#171DFF>the notice</color>");
  // The plain text before the link, then its first and last character.
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "read "));
  // "read " is 5 characters and "<color=#171DFF>" is 15, so the link starts at 20; its 10 visible
  // characters end at 29.
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "20"));
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "29"));
  // Character 22 is the "e" of "the", inside the range 20 to 29.
  Tap(CentreOf(*t, 22));
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "点击了超链接：notice"));
  EXPECT_EQ(Global("Account.got"), "notice");
}

TEST_F(RichTextScripts, ScriptsRunTheTypewriters) {
  engine::Text* t = MakeText<engine::Text>({400, 100});
  t->sceneObject()->SetName("Title");
  t->SetText("abcd");
  t->sceneObject()->AddComponent<TypewriterEffect>();
  ASSERT_TRUE(Run(R"(
    fx = SceneObject.Find("Canvas/Title"):GetComponent("TypewriterEffect")
    fx.charsPerSecond = 0.5
    fx:StartEffect()
    assert(fx.isActive)
  )"));
  // Despite its name, charsPerSecond acts as the seconds each character takes: four frames of 0.5
  // s are just enough for the four characters.
  for (int i = 0; i < 4; ++i) Frame(0.5f);
  EXPECT_EQ(t->text(), "abcd");
  ASSERT_TRUE(Run("assert(not fx.isActive) fx:StartEffect() fx:Stop() assert(not fx.isActive)"));
  EXPECT_EQ(t->text(), "abcd") << "stopping shows the whole text";

  t->sceneObject()->AddComponent<CreatewriterEffect>();
  ASSERT_TRUE(Run(R"(
    cw = SceneObject.Find("Canvas/Title"):GetComponent("CreatewriterEffect")
    cw.allTime = 2
    cw:StartEffect()
    assert(cw.isActive and cw.charsPerSecond == 0.5, "two seconds over four characters")
  )"));
  // Two frames make 1.0 s, which at 0.5 s a character shows two of the four.
  Frame(0.5f);
  Frame(0.5f);
  ASSERT_TRUE(Run("shown, elapsed = cw.currentPos, cw.timer"));
  EXPECT_EQ(Global("shown"), "2");
  EXPECT_EQ(Global("elapsed"), testing_support::AsPrinted("1.0"));
  EXPECT_EQ(t->text(), "ab");
  ASSERT_TRUE(Run("cw:Stop() assert(not cw.isActive)"));
  EXPECT_EQ(t->text(), "abcd");

  // A coloured title types its characters, not its markup: the tag comes whole with the
  // first character it colours, and only the drawn characters take time.
  engine::DestroyImmediate(t->sceneObject()->GetComponent<CreatewriterEffect>());
  // fx is still the global from the first script and keeps its charsPerSecond of 0.5.
  ASSERT_TRUE(Run(R"(
    local title = SceneObject.Find("Canvas/Title"):GetComponent("Text")
    title.text = "<color=#ff0000>红旗</color>到"
    fx:StartEffect()
  )"));
  std::vector<std::string> shown;
  for (int i = 0; i < 4; ++i) {
    Frame(0.5f);
    shown.push_back(t->text());
  }
  // The closing tag is supplied from the first step on, so every partial text is well-formed
  // markup. Steps go by whole characters, not bytes, as each of these takes several bytes in
  // UTF-8. The fourth frame changes nothing.
  EXPECT_EQ(shown, (std::vector<std::string>{"<color=#ff0000>红</color>", "<color=#ff0000>红旗</color>",
                                             "<color=#ff0000>红旗</color>到", "<color=#ff0000>红旗</color>到"}));
  ASSERT_TRUE(Run("assert(not fx.isActive, 'three characters in 1.5 s')"));
}

// The link sprite text's shared loader reads pictures from the package's built-in resources.
TEST_F(RichTextScripts, FunLoadSpriteLoadsABuiltInPictureAndRefusesOthers) {
  testing_support::TempDir dir;
  // Pointing the package content at the temporary folder makes "emoji/smile" resolve to
  // Resources/emoji/smile.png inside it.
  engine.platform().packageContentPath = dir.str();
  testing_support::WriteFile(dir.path() / "Resources/emoji/smile.png", testing_support::Png(24, 16));
  testing_support::WriteFile(dir.path() / "Resources/emoji/broken.png", "not a picture");
  engine::LogCapture log;
  // All three failures look alike to a script, a plain nil; only the log tells them apart, by the
  // file path for the first two and by the asked name for the last.
  ASSERT_TRUE(Run(R"(
    local s = LinkSpriteText.FunLoadSprite("emoji/smile")
    assert(s and s.texture.width == 24 and s.texture.height == 16, "the picture as a sprite")
    assert(LinkSpriteText.FunLoadSprite("emoji/missing") == nil)
    assert(LinkSpriteText.FunLoadSprite("emoji/broken") == nil)
    assert(LinkSpriteText.FunLoadSprite("../outside") == nil)
  )"));
  EXPECT_TRUE(log.Contains("Resources/emoji/missing.png"));
  EXPECT_TRUE(log.Contains("Resources/emoji/broken.png"));
  EXPECT_TRUE(log.Contains("refused the name '../outside'"));
}

TEST_F(RichTextScripts, ScriptsDriveALinkLineWithPointsOrEventData) {
  LinkSpriteText* t = MakeText<LinkSpriteText>({600, 100});
  t->sceneObject()->SetName("Link");
  // Unlike the chat line, this text reads back as its rewritten output. Setting the colour alone
  // therefore leaves blue in place, and SetVerticesDirty is what rewrites the links in red.
  ASSERT_TRUE(Run(R"(
    link = SceneObject.Find("Canvas/Link"):GetComponent("LinkSpriteText")
    link.text = "<a link=one>first</a> and <a link=two>second</a>"
    heard = ""
    link.onLinkClick:AddListener(function(v) heard = heard .. "click " .. v .. ";" end)
    link.onLinkDown:AddListener(function(v) heard = heard .. "down " .. v .. ";" end)
    link:SetLinkColor("red")
    assert(link.customLinkColor == "red")
    assert(link.text == "<color=blue>first</color> and <color=blue>second</color>", "shown at the next rebuild")
    link:SetVerticesDirty()
    shown = link.text
  )"));
  EXPECT_EQ(Global("shown"), "<color=red>first</color> and <color=red>second</color>");
  Frame();
  SetPoint("two", CentreOf(*t, t->_mLinkInfos[1].StartIndex));
  ASSERT_TRUE(Run("link:OnPointerDown(twox, twoy) link:OnPointerClick(twox, twoy)"));
  // The second round passes one event data value instead of two numbers, and aims at the other
  // link so the two call forms can be told apart in the record.
  SetEventData("press", CentreOf(*t, t->_mLinkInfos[0].StartIndex));
  ASSERT_TRUE(Run(R"(
    link:OnPointerDown(press)
    link:OnPointerClick(press)
    link.onLinkDown:Invoke("by hand")
    link.customLinkColor = "green"
  )"));
  EXPECT_EQ(Global("heard"), "down two;click two;down one;click one;down by hand;");
  EXPECT_EQ(t->customLinkColor, "green");
}

TEST_F(RichTextScripts, ScriptsRebuildAChatLineAndAPictureLine) {
  ChatLinkText* chat = MakeText<ChatLinkText>({600, 100});
  chat->sceneObject()->SetName("Chat");
  PicMixText* pic = MakeText<PicMixText>({400, 200});
  pic->sceneObject()->SetName("Pic");
  // RemoveListener is given the same function value that was added, which is why hear is kept in a
  // local; "nobody" must then go unheard. Both texts are also rebuilt by hand before any frame has
  // run.
  ASSERT_TRUE(Run(R"(
    chat = SceneObject.Find("Canvas/Chat"):GetComponent("ChatLinkText")
    chat.text = "see <a href=shop>the shop</a>"
    heard = ""
    local function hear(v) heard = heard .. v .. ";" end
    chat.onHrefClick:AddListener(hear)
    chat.onHrefClick:Invoke("direct")
    chat.onHrefClick:RemoveListener(hear)
    chat.onHrefClick:Invoke("nobody")
    chat.onHrefClick:AddListener(hear)
    chat:SetVerticesDirty()
    pic = SceneObject.Find("Canvas/Pic"):GetComponent("PicMixText")
    pic.text = "hi <quad name=emoji_3 size=30 width=1 />"
    pic:SetVerticesDirty()
    picText = pic.text
  )"));
  EXPECT_EQ(Global("heard"), "direct;");
  EXPECT_EQ(Global("picText"), "hi <quad name=emoji_3 size=30 width=1 />");
  Frame();
  Frame();
  // One load only, although the picture line was rebuilt from the script and then went through two
  // frames.
  EXPECT_EQ(loads, std::vector<std::string>{"tex_emoji/emoji_3"});
  ASSERT_EQ(pic->transform()->childCount(), 1);
  // Stops the test here if no link was found, since the next line indexes the first one.
  ASSERT_FALSE(chat->m_HrefInfos.empty());
  SetEventData("tap", CentreOf(*chat, chat->m_HrefInfos[0].startIndex + 1));
  ASSERT_TRUE(Run("chat:OnPointerClick(tap)"));
  EXPECT_EQ(Global("heard"), "direct;shop;");
}

}  // namespace
