// The demo's chat on its real panel template and script: injected taps, converted by the
// canvas as a player's would be, reach the scripts (a link opens the info panel, a picture
// is reported); the title types itself out; a line typed into the field goes out on 发送.
#include <gtest/gtest.h>

#include <string>

#include "engine/content/object_template.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/input_feed.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "framework/app_facade.h"
#include "framework/lua_manager.h"
#include "framework/manager_name.h"
#include "lua/binder.h"
#include "richtext/chat_link_text.h"
#include "support/test_dirs.h"

namespace {

// Drives the demo's chat panel from simulated input to the Lua script and reads the outcome back
// from both sides. The fixture builds the canvas, panel and Lua state, SetUpChat then loads the
// script and binds it to the panel, and InjectTap feeds input while stepping frames. Eval reads
// Lua values as text, so the tests can compare script state with what the widgets show. The
// trailing slash matters, because paths are made by plain concatenation.
const std::string kDemo = std::string(COVE_SOURCE_DIR) + "/content/demo/";

class ChatDemo : public ::testing::Test {
 protected:
  // Static because it supplies the initializer of the engine member, which runs before the
  // constructor body.
  static engine::EngineOptions Options() {
    engine::EngineOptions o;
    o.platform.screenWidth = 540;
    o.platform.screenHeight = 1080;
    o.platform.packageContentPath = kDemo;
    return o;
  }
  ChatDemo() {
    // Resources are static, so they are cleared before Canvas is loaded, or an earlier test's copy
    // could be returned.
    engine::Resources::Clear();
    canvas = engine::Resources::Load("Canvas")->Instantiate();
    engine::Resources::Load("EventSystem")->Instantiate();
    std::string error;
    auto tmpl = engine::ObjectTemplate::Parse(testing_support::ReadFile(kDemo + "bundles/ui_main/MainPanel.json"),
                                              "MainPanel", &error);
    EXPECT_TRUE(tmpl) << error;
    // If parsing fails the panel stays null, and SetUpChat ends its setup on that before the panel
    // is used.
    if (tmpl) panel = tmpl->Instantiate(canvas->transform());
    Tessel::AppFacade::Shutdown();
    engine.scene().Create("GameManager");
    Tessel::AppFacade::Instance().AddManager<Tessel::LuaManager>(Tessel::ManagerName::Lua);
    lua = Tessel::LuaManager::Instance()->state();
  }
  // This body runs before the members are destroyed, so managers and resources are let go while
  // the engine still exists.
  ~ChatDemo() override {
    Tessel::AppFacade::Shutdown();
    engine::Resources::Clear();
  }
  // The lookup is not checked for null, so i must number a line the panel template has; the tests
  // use 1 and 2.
  richtext::ChatLinkText* Line(int i) {
    return panel->transform()
        ->Find("Chat/Viewport/Content/Line" + std::to_string(i))
        ->sceneObject()
        ->GetComponent<richtext::ChatLinkText>();
  }
  // The screen point of a local point of the object, through the canvas's camera.
  glm::vec2 ScreenOf(engine::Component& c, glm::vec2 local = {}) {
    glm::vec3 world = c.transform()->TransformPoint({local, 0});
    const engine::Camera* cam = canvas->GetComponent<engine::Canvas>()->eventCamera();
    // Without an event camera, the canvas's world coordinates are taken as screen coordinates
    // directly.
    return cam ? glm::vec2(cam->WorldToScreenPoint(world)) : glm::vec2(world);
  }
  // Press and release fall in separate frames, each followed by a step, so the engine handles the
  // press before the release arrives.
  void InjectTap(glm::vec2 p) {
    engine::InputFeed::PointerDown(0, p);
    engine.Step(1.0f / 60);
    engine::InputFeed::PointerUp(0, p);
    engine.Step(1.0f / 60);
  }
  // The argument must be a Lua expression, since it is placed inside tostring: #Chat.lines comes
  // back as the text 7. A failing expression yields the marker string instead of ending the test.
  std::string Eval(const std::string& expr) {
    if (!lua->DoString("evaluated = tostring(" + expr + ")")) return "<error>";
    lua->PushPath("evaluated");
    // The text is copied before the pop, after which Lua may free its string.
    std::string s = lua_tostring(lua->L(), -1);
    lua_pop(lua->L(), 1);
    return s;
  }

  // Declared before the pointers and built first, so the constructor body can already use the
  // scene.
  engine::Engine engine{Options()};
  void SetUpChat() {
    ASSERT_TRUE(panel);
    // The leading equals sign makes Lua show the chunk name as it stands in error messages.
    ASSERT_TRUE(lua->DoString(testing_support::ReadFile(kDemo + "lua/Logic/Chat.lua"), "=Chat.lua"));
    lua::Push(lua->L(), panel);
    // The panel has to be a Lua global by now, because the next chunk looks it up by that name.
    lua_setglobal(lua->L(), "panel");
    ASSERT_TRUE(lua->DoString("Chat.Setup(panel)"));
  }

  engine::SceneObject* canvas = nullptr;
  engine::SceneObject* panel = nullptr;
  lua::State* lua = nullptr;
};

TEST_F(ChatDemo, InjectedTapsOnTheChatReachTheScripts) {
  engine::LogCapture log;
  SetUpChat();
  // 90 steps of a sixtieth make 1.5 seconds, time for the title to finish typing and for the text
  // to get its link and picture boxes.
  for (int i = 0; i < 90; ++i) engine.Step(1.0f / 60);

  auto* title = panel->transform()->Find("Chat/ChatTitle")->sceneObject()->GetComponent<engine::Text>();
  EXPECT_EQ(title->text(), "<color=#C05A00>世界频道</color> · 点蓝字看详情") << "typed out in full";

  richtext::ChatLinkText* line = Line(2);
  ASSERT_EQ(line->m_HrefInfos.size(), 1u);
  // The box is indexed below, and a link has boxes only once its text is laid out.
  ASSERT_FALSE(line->m_HrefInfos[0].boxes.empty());
  EXPECT_EQ(line->m_ImageInfos.size(), 1u);
  InjectTap(ScreenOf(*line, line->m_HrefInfos[0].boxes[0].center()));
  EXPECT_EQ(Eval("Chat.lastLink"), "boss_dragon");
  engine::SceneObject* info = panel->transform()->Find("Info")->sceneObject();
  EXPECT_TRUE(info->activeSelf());
  EXPECT_EQ(info->transform()->Find("InfoText")->sceneObject()->GetComponent<richtext::ChatLinkText>()->text(),
            "火龙：世界首领，每晚八点出现");
  EXPECT_TRUE(log.Contains("点击了 boss_dragon")) << "the line's own click logger";

  richtext::ChatLinkText* first = Line(1);
  ASSERT_EQ(first->m_ImageInfos.size(), 1u);
  ASSERT_FALSE(first->m_ImageInfos[0].ImageBoxes.empty());
  InjectTap(ScreenOf(*first, first->m_ImageInfos[0].ImageBoxes[0].center()));
  EXPECT_TRUE(log.Contains("Chat: picture id=1 tapped on line 1"));
}

// Without a game server the line shows on this player's channel only, its markup as text;
// the field is emptied for the next line, and an empty field sends nothing.
TEST_F(ChatDemo, ALineTypedIntoTheFieldGoesOutOnSend) {
  SetUpChat();
  // One frame passes before positions on the panel are asked for.
  engine.Step(1.0f / 60);
  auto* field = panel->transform()->Find("Chat/ChatInput")->sceneObject()->GetComponent<engine::InputField>();
  auto* send = panel->transform()->Find("Chat/ChatSend")->sceneObject()->GetComponent<engine::Button>();
  ASSERT_TRUE(field && send);
  InjectTap(ScreenOf(*field));
  ASSERT_TRUE(field->isFocused());
  engine::InputFeed::Text("来 <a href=x>打</a> [quad]");
  engine.Step(1.0f / 60);
  // The script's draft follows the field while typing, before anything is sent.
  EXPECT_EQ(Eval("Chat.draft"), "来 <a href=x>打</a> [quad]");
  InjectTap(ScreenOf(*send));
  // The opening signs < and [ become their full-width forms, while > and ] stay, which is enough
  // to keep the text from being read as a tag or picture.
  EXPECT_EQ(Eval("Chat.lines[#Chat.lines]"), "我：来 ＜a href=x>打＜/a> ［quad]");
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(Eval("Chat.draft"), "");
  EXPECT_EQ(Eval("#Chat.lines"), "7");
  InjectTap(ScreenOf(*send));
  EXPECT_EQ(Eval("#Chat.lines"), "7") << "nothing to send";
}

}  // namespace
