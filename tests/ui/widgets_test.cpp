// The common widgets driven from Lua: the timed tip, the black frame, the list's script data
// source, the late layout refresh and the frame-rate display.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/input_feed.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/screen_capture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/list_view.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "lua/binder.h"
#include "lua/state.h"
#include "shell/shell.h"
#include "support/lua_text.h"
#include "ui/black_panel.h"
#include "ui/delay_auto_layout.h"
#include "ui/enhanced_controller.h"
#include "ui/global_tip.h"
#include "ui/show_fps.h"

using namespace engine;
using testing_support::GlobalText;

namespace {

// Members are built in declaration order, so engine_ exists before lua_ and outlives it. The
// constructor body runs after both, which is why it can bind the shell and create scene objects.
// canvas_ is a plain pointer to an object in the engine's scene and needs no release.
class Widgets : public ::testing::Test {
 protected:
  Widgets() {
    shell::BindAll(lua_);
    canvas_ = engine_.scene().Create("Canvas", std::make_unique<RectTransform>());
    canvas_->AddComponent<Canvas>();
    canvas_->AddComponent<GraphicRaycaster>();
    engine_.scene().Create("EventSystem")->AddComponent<EventSystem>();
  }
  // Puts the new rectangle under the canvas when no parent is given. The static_cast holds because
  // Create was handed a RectTransform as the object's transform.
  RectTransform* MakeRect(const char* name, glm::vec2 size, Transform* parent = nullptr) {
    SceneObject* o =
        engine_.scene().Create(name, std::make_unique<RectTransform>(), parent ? parent : canvas_->transform());
    auto* r = static_cast<RectTransform*>(o->transform());
    r->SetSizeDelta(size);
    return r;
  }
  // The push leaves one value on the Lua stack and lua_setglobal pops it, so the stack ends at the
  // height it began.
  template <class T>
  void Global(const char* name, T* value) {
    lua::Push(lua_.L(), value);
    lua_setglobal(lua_.L(), name);
  }
  // A failed ASSERT returns from this helper only. The calling test is marked as failed but
  // carries on with its next line.
  void Run(const char* code) { ASSERT_TRUE(lua_.DoString(code)) << code; }
  std::string Value(const char* name) { return GlobalText(lua_.L(), name); }
  // Press and release get a step each so that both are seen in separate frames. A tap therefore
  // also moves the clock by two steps, 0.5 s, which the timing tests have to count.
  void Tap(glm::vec2 at) {
    InputFeed::PointerDown(0, at);
    engine_.Step(kStep);
    InputFeed::PointerUp(0, at);
    engine_.Step(kStep);
  }
  static constexpr float kStep = 0.25f;  // exact in binary: the countdowns land on 0

  Engine engine_{[] {
    EngineOptions o;
    o.platform.screenWidth = 1080;
    o.platform.screenHeight = 1920;
    return o;
  }()};
  lua::State lua_;
  SceneObject* canvas_;
};

// The wait is 5 s, or 20 steps of 0.25 s. Nineteen steps give 4.75 s and no call, the twentieth
// gives the first call, and twenty more give the second at 10 s.
TEST_F(Widgets, TheTipRepeatsEveryWaitAndATouchRestartsIt) {
  RectTransform* r = MakeRect("Tip", {200, 200});
  auto* tip = r->sceneObject()->AddComponent<Tessel::GlobalTip>();
  Global("tip", tip);
  Run("calls = 0; tip:RegisterCallBack(function() calls = calls + 1 end); tip:TriggerTick(true)");
  engine_.StepFrames(19, kStep);  // 4.75 s
  EXPECT_EQ(Value("calls"), "0");
  engine_.Step(kStep);  // 5 s
  EXPECT_EQ(Value("calls"), "1");
  engine_.StepFrames(20, kStep);  // 10 s
  EXPECT_EQ(Value("calls"), "2");
  engine_.StepFrames(8, kStep);   // 12 s
  Tap({100, 100});                // touched during 12.25 s
  // The tap's two steps end at 12.5 s and these 18 add 4.5 s, reaching 17 s. Without a restart the
  // third call would have come at 15 s. Counted from the touch at 12.25 s it is due at 17.25 s,
  // which the two steps further down pass.
  engine_.StepFrames(18, kStep);  // 17 s: 4.75 s after the touch
  EXPECT_EQ(Value("calls"), "2") << "the touch restarted the wait";
  engine_.StepFrames(2, kStep);
  EXPECT_EQ(Value("calls"), "3");
  Run("tip:TriggerTick(false)");
  // Forty steps are 10 s, long enough for two more calls if the tick were still running.
  engine_.StepFrames(40, kStep);
  EXPECT_EQ(Value("calls"), "3");
}

TEST_F(Widgets, ATouchOutsideTheTipCallsItsClickFunction) {
  RectTransform* r = MakeRect("Tip", {200, 200});  // centred: 440..640 x 860..1060
  r->sceneObject()->AddComponent<Image>();
  auto* tip = r->sceneObject()->AddComponent<Tessel::GlobalTip>();
  tip->_checkClickObj = true;
  RectTransform* other = MakeRect("Other", {100, 100});
  // The offset is from the canvas centre (540, 960), so this rectangle is centred on (140, 160)
  // and covers 90..190 x 110..210. The later tap at (20, 20) misses it as well as the tip and
  // really does land on empty space.
  other->SetAnchoredPosition({-400, -800});  // near the lower-left corner
  other->sceneObject()->AddComponent<Image>();
  Global("tip", tip);
  Run(R"(clicks = 0; tip:RegisterClickCB(function() clicks = clicks + 1 end))");
  // One frame has to run before the first tap, because the tip takes its own object into _equalObj
  // then and compares the touched object with it.
  engine_.Step(kStep);
  EXPECT_EQ(tip->_equalObj.Get(), tip->sceneObject());
  Tap({540, 960});
  EXPECT_EQ(Value("clicks"), "0") << "on the tip itself";
  Tap({20, 20});
  // Only a change from 0 is checked, so the test does not fix how many times one tap calls the
  // function.
  EXPECT_NE(Value("clicks"), "0") << "on empty space";
  Run("local hit = Tessel.GlobalTip.GetFirstCastObject(Vector2.New(540, 960)); hitName = hit and hit.name");
  EXPECT_EQ(Value("hitName"), "Tip");
  // The order matters here: _waitTime is set before TriggerTick(true), since the countdown takes
  // its length from the wait at that moment. _equalObj is cleared last among the properties so
  // that a tap on the tip itself can count as outside afterwards.
  Run(R"(
    assert(tip._equalObj == tip.sceneObject, "its own object, taken on the first frame")
    assert(tip._waitTime == 5 and not tip._isUpdate and tip.closeRect == nil, "defaults")
    assert(tip:Types() == "GlobalTip" and GlobalTip.Types() == "GlobalTip", "its type")
    tip._isUpdate = true
    assert(tip._isUpdate)
    tip._waitTime = 0.5
    tip:TriggerTick(true)                  -- restarts the countdown from the new wait
    tip.closeRect = SceneObject.Find("Canvas/Other").transform
    tip._equalObj = nil
    ticks = 0
    tip:RegisterCallBack(function() ticks = ticks + 1 end)
  )");
  // The new wait of 0.5 s is two steps, so the first leaves ticks at 0 and the second brings the
  // call.
  engine_.Step(kStep);
  EXPECT_EQ(Value("ticks"), "0");
  engine_.Step(kStep);
  EXPECT_EQ(Value("ticks"), "1") << "the wait the script set";
  EXPECT_EQ(tip->closeRect.Get(), other);
  Run("clicks = 0");
  // The same point gave no click earlier in the test. The only difference that matters is that
  // _equalObj is now nil.
  Tap({540, 960});
  EXPECT_NE(Value("clicks"), "0") << "the tip is no longer its own object";
}

TEST_F(Widgets, TheBlackFrameKeepsItsNotchInset) {
  RectTransform* r = MakeRect("BlackPanel", {0, 0});
  // A non-zero offset is set before the component is added, so that the zero found afterwards can
  // only come from the panel.
  r->SetOffsetMin({3, 7});
  auto* panel = r->sceneObject()->AddComponent<Tessel::BlackPanel>();
  EXPECT_EQ(r->offsetMin(), glm::vec2(0, 0)) << "fills its root at creation";
  // The script names no panel: the call finds it through the shared instance. The top edge moves
  // down by 55 while the bottom-left corner stays at the root's.
  Run("KvUtil.SetLiuHaiStat(true)");
  EXPECT_EQ(r->offsetMax(), glm::vec2(0, -55));
  EXPECT_EQ(r->offsetMin(), glm::vec2(0, 0));
  panel->UpdateScreen(false);
  EXPECT_EQ(r->offsetMax(), glm::vec2(0, -55)) << "false changes nothing";
  // The instance is static and would outlive this test's engine, so it is cleared before the
  // fixture destroys the panel.
  Tessel::BlackPanel::SetInstance(nullptr);
}

// Adds a list 1200 units high with rows of 100, fed by a controller whose answers come from script
// functions. The tests register those functions first, then call InitDelegate and reload the list.
class ScriptList : public Widgets {
 protected:
  ScriptList() {
    view_ = MakeRect("List", {600, 1200});
    RectTransform* content = MakeRect("Content", {0, 0}, view_);
    auto* scroll = view_->sceneObject()->AddComponent<ScrollRect>();
    scroll->content = content;
    list_ = view_->sceneObject()->AddComponent<RecyclingListView>();
    RectTransform* row = MakeRect("Row", {600, 100});
    auto* cell = row->sceneObject()->AddComponent<ListCellView>();
    // The row is only a template for the cells the list makes. Left active, it would itself be
    // shown on the canvas.
    row->sceneObject()->SetActive(false);
    ctl_ = view_->sceneObject()->AddComponent<Tessel::EnhancedController>();
    ctl_->_scroller = list_;
    ctl_->_cellViewTemplate = cell;
    Global("ctl", ctl_);
    Global("list", list_);
  }
  RectTransform* view_;
  RecyclingListView* list_;
  Tessel::EnhancedController* ctl_;
};

// The counts follow from the sizes: 1200 / 100 gives 12 cells at the first reload, and each is
// both refreshed and sized once. Data indices start at 0, unlike Lua's tables.
TEST_F(ScriptList, ScriptsFeedTheListAndResizeKeepsItsSize) {
  Run(R"(
    refreshed, sized = {}, 0
    ctl:RegisterGetCount(function() return 1000 end)
    ctl:RegisterGetSize(function(i) return 100 end)
    ctl:RegisterRefresh(function(cell, data, index) refreshed[#refreshed + 1] = data; cell.name = "row" .. data end)
    ctl:RegisterSetSize(function(cell, data, index) sized = sized + 1 end)
    ctl:InitDelegate()
    assert(ctl:GetNumberOfCells(list) == 1000 and ctl:GetCellViewSize(list, 3) == 100)
    list:ReloadData()
    first = refreshed[1]; count = #refreshed
  )");
  EXPECT_EQ(Value("first"), "0");
  EXPECT_EQ(Value("count"), "12");
  EXPECT_EQ(Value("sized"), "12");
  view_->SetSizeDelta({600, 900});
  Run("ctl:ResizeScroller()");
  EXPECT_EQ(view_->sizeDelta(), glm::vec2(600, 900));
  // At the new height 900 / 100 gives 9 rows, and ResizeScroller must leave that height as the
  // test set it.
  EXPECT_EQ(list_->ActiveCellCount(), 9);
  // Position 50000 is 500 rows down, so finding position 0 and data index 0 afterwards shows that
  // AddNewRow went back to the top.
  Run("list.ScrollPosition = 50000; shown = list.ActiveCellCount; ctl:AddNewRow()");
  EXPECT_EQ(list_->ScrollPosition(), 0.0f);
  EXPECT_EQ(list_->activeCells().front()->dataIndex, 0);
  // 1440 / 100 is 14.4, so 15 cells cover that reload. A higher count would mean that scrolling
  // and reloading made new cells instead of reusing old ones.
  EXPECT_LE(list_->CreatedCellCount(), 15) << "the rows of the 1440-unit reload, reused since";
  // The table is emptied first so that refreshed[1] can only come from the GetCellView call. The
  // name "row42" is given by the refresh function registered earlier, which proves that it ran on
  // the returned cell.
  Run(R"(
    assert(ctl._scroller == list and ctl._cellViewTemplate.sceneObject.name == "Row", "its list and template")
    assert(ctl:GetTypes() == "EnhancedController" and EnhancedController.GetTypes() == "EnhancedController")
    refreshed = {}
    local cell = ctl:GetCellView(list, 42, 0)
    assert(cell ~= nil and cell.sceneObject.name == "row42" and refreshed[1] == 42, "a cell refreshed for that row")
    assert(ctl:GetCellView(nil, 1, 0) == nil, "no list")
    ctl._scroller = nil
    assert(ctl._scroller == nil)
    ctl._scroller = list
  )");
}

// Covers four bad answers: a raised error, a negative number, a string that is not a number, and
// NaN (0/0). Each must give 0 cells, and the raised error must also reach the log.
TEST_F(ScriptList, ACountThatFailsOrIsNegativeGivesAnEmptyList) {
  LogCapture log;
  for (const char* count : {"error('no data')", "return -3", "return 'many'", "return 0/0"}) {
    std::string code =
        std::string("ctl:RegisterGetCount(function() ") + count + " end); ctl:InitDelegate(); list:ReloadData()";
    Run(code.c_str());
    EXPECT_EQ(list_->NumberOfCells(), 0) << count;
  }
  EXPECT_TRUE(log.Contains("no data"));
}

TEST_F(Widgets, DelayAutoLayoutLaysTheGroupOutAFrameLater) {
  RectTransform* row = MakeRect("Row", {500, 100});
  row->sceneObject()->AddComponent<HorizontalLayoutGroup>();
  auto* delay = row->sceneObject()->AddComponent<Tessel::DelayAutoLayout>();
  RectTransform* a = MakeRect("a", {50, 50}, row);
  // This first frame lets the group place its child, which gives the position to compare with
  // later.
  engine_.Step(kStep);
  const glm::vec2 placed = a->anchoredPosition();
  a->SetAnchoredPosition({300, 300});  // not a change the group notices
  Global("delay", delay);
  Run("delay:Refresh(0)");
  // Two steps are run because the refresh does its work a frame after it is asked for, even with a
  // delay of 0.
  engine_.Step(kStep);
  engine_.Step(kStep);
  EXPECT_EQ(a->anchoredPosition(), placed);
}

TEST_F(Widgets, ShowFpsCountsFramesAndDrawsTheRateInRed) {
  SceneObject* cam = engine_.scene().Create("Camera");
  cam->AddComponent<Camera>()->clearFlags = CameraClearFlags::SolidColor;
  SceneObject* gm = engine_.scene().Create("GameManager");
  Run("KvUtil.ShowFPS(true)");
  auto* fps = gm->GetComponent<Tessel::ShowFPS>();
  ASSERT_NE(fps, nullptr);
  // 61 frames of 1/60 s last just over one second, about 1.017 s, so a full second of frames has
  // been counted when the rate is read.
  engine_.StepFrames(61, 1.0f / 60);
  EXPECT_NEAR(fps->f_Fps, 60.0f, 0.5f);
  EXPECT_EQ(fps->Label(), "60.00");
  int w = 0, h = 0;
  std::vector<uint8_t> rgb = ReadScreenRgb(w, h);
  int red = 0;
  // The design area (800 x 480 fitted to the width) is centred on the tall screen.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w / 2; ++x) {
      // The buffer has three bytes per pixel, row after row. With a width of 1080, pixel (2, 1)
      // starts at (1080 + 2) * 3 = 3246.
      const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      // Green and blue must be low as well, or white and other bright pixels would count as red.
      if (p[0] > 200 && p[1] < 60 && p[2] < 60) ++red;
    }
  EXPECT_GT(red, 50) << "the rate is drawn in red";
  Run("KvUtil.ShowFPS(false)");
  // The component is switched off but stays on its object, so the pointer can still be read here.
  EXPECT_FALSE(fps->enabled());
}

TEST_F(Widgets, ScriptsFillAChatCellAndReadItsLength) {
  RectTransform* row = MakeRect("Chat", {600, 100});
  auto* cell = row->sceneObject()->AddComponent<Tessel::ChatCell>();
  // The text has two Chinese characters, a comma, a space and two letters: 6 characters but 10
  // bytes in UTF-8. That difference is what the length check below relies on.
  MakeRect("Bg", {500, 80}, row)->sceneObject()->AddComponent<Text>()->SetText("你好, ab");
  Global("cell", cell);
  Run(R"(
    assert(cell:GetChatLenght() == 0, "no text rectangle yet")
    cell.bgText = SceneObject.Find("Canvas/Chat/Bg").transform
    cell.headOffset = Vector2.New(4, -2)
    length = cell:GetChatLenght()
    cell:ClanTextFunc()
    cell:MedalRectFunc()
    assert(cell.headOffset.x == 4 and cell.bgText.sceneObject.name == "Bg")
  )");
  EXPECT_EQ(Value("length"), "6") << "characters, not bytes";
  EXPECT_EQ(cell->headOffset, glm::vec2(4, -2));
}

}  // namespace
