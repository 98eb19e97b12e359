// Panels binding their controls from Lua: the shared click map, toggles, inputs, sliders,
// pointer down and up, drags (with the list-or-item decision inside a "Grid" list) and drops,
// all driven by touches injected as the platform's, and what destruction releases.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/object_template.h"
#include "engine/core/engine.h"
#include "engine/core/input_feed.h"
#include "engine/core/log.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "framework/app_facade.h"
#include "framework/lua_manager.h"
#include "framework/manager_name.h"
#include "lua/binder.h"
#include "lua/state.h"
#include "shell/shell.h"
#include "support/lua_text.h"
#include "ui/drag_behaviour.h"
#include "ui/lua_behaviour.h"
#include "ui/ui_manager.h"

using namespace engine;
using Tessel::LuaBehaviour;

namespace {

// An overlay canvas 800 x 600: a child's screen point is (400, 300) + its anchored position.
// The list scrolls sideways; its items sit two levels below the content named "Grid".
const char* kPanel = R"({
  "name": "Panel", "transform": { "type": "RectTransform" },
  "components": [ { "type": "Canvas" }, { "type": "LuaBehaviour", "data": "login" } ],
  "children": [
    { "name": "Ok", "transform": { "type": "RectTransform", "anchoredPosition": [-300, 200], "sizeDelta": [100, 60] },
      "components": [ { "type": "Image" }, { "type": "Button" } ] },
    { "name": "Bad", "transform": { "type": "RectTransform", "anchoredPosition": [-150, 200], "sizeDelta": [100, 60] },
      "components": [ { "type": "Image" }, { "type": "Button" } ] },
    { "name": "Mute", "transform": { "type": "RectTransform", "anchoredPosition": [0, 200], "sizeDelta": [60, 60] },
      "components": [ { "type": "Image" }, { "type": "Toggle" } ] },
    { "name": "Name", "transform": { "type": "RectTransform", "anchoredPosition": [200, 200], "sizeDelta": [200, 60] },
      "components": [ { "type": "Image" }, { "type": "InputField" } ] },
    { "name": "Music", "transform": { "type": "RectTransform", "anchoredPosition": [0, 100], "sizeDelta": [300, 20] },
      "components": [ { "type": "Slider", "maxValue": 10, "wholeNumbers": true } ] },
    { "name": "Tap", "transform": { "type": "RectTransform", "anchoredPosition": [-300, -250], "sizeDelta": [60, 60] },
      "components": [ { "type": "Image" },
                      { "type": "EventTrigger", "triggers": [ { "eventID": 4, "calls": ["Tapper.OnClick", "nodot"] },
                                                              { "eventID": 2, "calls": ["Tapper.OnDown"] } ] } ] },
    { "name": "Target", "transform": { "type": "RectTransform", "anchoredPosition": [250, -200], "sizeDelta": [200, 150] },
      "components": [ { "type": "Image" } ] },
    { "name": "List", "transform": { "type": "RectTransform", "anchoredPosition": [-100, -100], "sizeDelta": [400, 100] },
      "components": [ { "type": "Image" }, { "type": "RectMask2D" },
                      { "type": "ScrollRect", "content": "List/Grid", "vertical": false, "inertia": false,
                        "movementType": 2 } ],
      "children": [
        { "name": "Grid", "transform": { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1],
                                         "pivot": [0, 0.5], "sizeDelta": [1200, 0] },
          "children": [
            { "name": "Row", "transform": { "type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
                                            "anchoredPosition": [100, 0], "sizeDelta": [100, 100] },
              "children": [
                { "name": "Item", "transform": { "type": "RectTransform", "sizeDelta": [80, 80] },
                  "components": [ { "type": "Image" }, { "type": "CanvasGroup" } ] } ] } ] } ] }
  ]
})";

// Instantiates the panel above in an 800 x 600 engine and hands its behaviour to the scripts as
// the global `lb`. A test binds functions from Lua, injects touches, steps frames and compares the
// words the scripts logged. The engine is declared first, so it is destroyed after the other
// members and after the destructor has shut the facade down.
class LuaBehaviourTest : public ::testing::Test {
 protected:
  LuaBehaviourTest() : engine(Options()) {
    // The facade is shared by the whole process, so it is cleared before this test adds its own
    // Lua manager.
    Tessel::AppFacade::Shutdown();
    engine.scene().Create("GameManager");
    Tessel::AppFacade::Instance().AddManager<Tessel::LuaManager>(Tessel::ManagerName::Lua);
    L = Tessel::LuaManager::Instance()->state();
    engine.scene().Create("EventSystem")->AddComponent<EventSystem>();
    std::string error;
    auto tmpl = ObjectTemplate::Parse(kPanel, "Panel", &error);
    EXPECT_TRUE(tmpl) << error;
    panel = tmpl->Instantiate();
    behaviour = panel->GetComponent<LuaBehaviour>();
    // Push leaves the value on the Lua stack and lua_setglobal pops it, so the stack ends as it
    // began.
    lua::Push(L->L(), behaviour);
    lua_setglobal(L->L(), "lb");
    // `log` collects words, and `taken` joins them with spaces and starts a new list, so each look
    // shows only what came since the last one. `Obj` takes a path below the panel, such as
    // "List/Grid".
    Run(R"(
      calls = {}
      function log(s) calls[#calls + 1] = s end
      function taken() local s = table.concat(calls, " "); calls = {}; return s end
      function Obj(name) return SceneObject.Find("Panel/" .. name) end
    )");
    Frame();
  }
  ~LuaBehaviourTest() override { Tessel::AppFacade::Shutdown(); }
  static EngineOptions Options() {
    EngineOptions o;
    o.platform.screenWidth = 800;
    o.platform.screenHeight = 600;
    return o;
  }
  // ASSERT_TRUE needs a function that returns void, so the constructor and Taken go through here.
  // It leaves only this helper: after a failing script the test is marked failed, but the caller
  // carries on.
  void Run(const char* code) { ASSERT_TRUE(L->DoString(code)) << code; }
  void Frame() { engine.Step(1.0f / 60); }
  // The calls the scripts logged since the last look.
  std::string Taken() {
    Run("takenText = taken()");
    return testing_support::GlobalText(L->L(), "takenText");
  }
  // Press and lift fall in separate frames, so that each is handled by a step of its own.
  void Tap(glm::vec2 p, int finger = 0) {
    InputFeed::PointerDown(finger, p);
    Frame();
    InputFeed::PointerUp(finger, p);
    Frame();
  }
  // Presses at `from` and moves by each step, a frame apiece, then lifts.
  void Drag(glm::vec2 from, std::initializer_list<glm::vec2> steps) {
    // Steps are relative and add up: from (200, 200), the steps (100, -50) and (350, 0) pass (300,
    // 150) and end at (650, 150).
    InputFeed::PointerDown(0, from);
    Frame();
    for (glm::vec2 s : steps) {
      from += s;
      InputFeed::PointerMove(0, from);
      Frame();
    }
    InputFeed::PointerUp(0, from);
    Frame();
  }
  // `name` is a path below the panel and must exist there.
  SceneObject* Find(const char* name) const { return panel->transform()->Find(name)->sceneObject(); }

  Engine engine;
  lua::State* L = nullptr;
  SceneObject* panel = nullptr;
  LuaBehaviour* behaviour = nullptr;
  // Screen points of the controls' centres. Ok is at (400 - 300, 300 + 200). The list is centred
  // on (300, 200) and 400 wide, so its left edge is at 100, and the row 100 px further in puts the
  // item at (200, 200). This holds only while the list is not scrolled.
  const glm::vec2 ok{100, 500}, bad{250, 500}, mute{400, 500}, name{600, 500}, item{200, 200}, target{650, 100};
};

// One map keyed by object holds click, toggle and input bindings alike, so the first binding of an
// object shuts out later ones of whatever kind.
TEST_F(LuaBehaviourTest, ClickToggleAndInputShareOneMapAndPCallPassesTheObjectAlone) {
  Run(R"(
    assert(lb.data == "login" and LuaBehaviour.Types() == "LuaBehaviour")
    assert(Obj("Ok"):GetComponent(LuaBehaviour.Types()) == nil and SceneObject.Find("Panel"):GetComponent("LuaBehaviour") == lb)
    lb:AddClick(Obj("Ok"), function(go, args) log("ok:" .. go.name .. ":" .. tostring(args)) end, true)
    lb:AddClick(Obj("Ok"), function() log("second") end)                 -- ignored: Ok is bound
    lb:AddInputCommit(Obj("Ok"), function() log("input-on-ok") end)      -- ignored too
    lb:AddToggleClick(Obj("Mute"), function(go, on) log("mute:" .. tostring(on)) end)
    lb:AddInputCommit(Obj("Name"), function(go, text) log("name:" .. text) end)
    lb:AddClick(Obj("Bad"), function(go, args) log("bad:" .. args.n); error("boom in a click") end, { n = 7 })
    lb:AddClick(nil, function() end)          -- nothing bound, nothing said
    lb:AddClick(Obj("Name"), nil)
  )");
  // Ok, Mute, Name and Bad; the calls with a nil object or a nil function add no entry.
  EXPECT_EQ(behaviour->buttons.size(), 4u);

  LogCapture log;
  Tap(ok);
  Tap(bad);  // its error is logged with a traceback; the frame loop and other bindings go on
  Tap(mute);
  Tap(ok);
  // Ok was bound with `true` as its extra argument, yet its function gets nil for `args`, while
  // Bad's table arrives with its field.
  EXPECT_EQ(Taken(), "ok:Ok:nil bad:7 mute:true ok:Ok:nil");
  EXPECT_TRUE(log.Contains("boom in a click"));
  EXPECT_TRUE(log.Contains("stack traceback"));

  // Text typed into the field reaches the function at every change.
  Tap(name);
  // The tap before this puts the focus in the field. Both letters arrive in one frame and count as
  // one change, hence a single "name:ab".
  InputFeed::Text("ab");
  Frame();
  EXPECT_EQ(Taken(), "name:ab");

  Run(R"(
    lb:PCall(Obj("Mute"))     -- the toggle's function, with the object only: no state
    lb:PCall(Obj("Music"))    -- not bound: nothing
    lb:RemoveClick(Obj("Ok"))
    lb:PCall(Obj("Ok"))
  )");
  // Only Mute answers: Music was never bound, and Ok's entry was removed just before its PCall.
  EXPECT_EQ(Taken(), "mute:nil");
  Tap(ok);  // the listener stays on the button, but its function is released: nothing runs
  EXPECT_EQ(Taken(), "");
  EXPECT_EQ(behaviour->buttons.size(), 3u);
}

// A tap runs the listener on the button, while PCall looks the function up in the map. ReAddClick
// swaps the first and leaves the second alone, so afterwards the two reach different functions.
TEST_F(LuaBehaviourTest, ReAddClickReplacesTheListenersButKeepsTheOldRecord) {
  LogCapture log;
  Run(R"(
    lb:AddClick(Obj("Ok"), function() log("old") end)
    lb:ReAddClick(Obj("Ok"), function(go, args) log("new:" .. args[1]) end, { "x" })
    lb:ReAddClick(nil, function() end)
    lb:ReAddClick(Obj("Target"), function() log("target") end)
  )");
  // The first error comes from the nil object, the second from Target, which has an Image but no
  // Button.
  EXPECT_TRUE(log.Has(LogLevel::Error, "Go==NULL"));
  EXPECT_TRUE(log.Has(LogLevel::Error, "Target上面没有Button组件"));
  Tap(ok);
  Run("lb:PCall(Obj('Ok'))");  // the record still holds the first function
  EXPECT_EQ(Taken(), "new:x old");
  EXPECT_EQ(behaviour->buttons.size(), 2u);  // Target's binding is recorded without a listener
}

// Slider and scroll bindings share one list that only grows here. Clearing releases the functions
// but keeps the slots, so positions already handed out stay valid and a new binding takes the next
// one.
TEST_F(LuaBehaviourTest, SliderListenersStackAndClearValueChangeKeepsTheListLength) {
  // The four slots are two for Music, one for List and one for Ok. Setting `value` from a script
  // calls the listeners at once, so the asserts need no frame in between.
  Run(R"(
    local music = Obj("Music")
    local count = 0
    lb:AddSliderChange(music, function(go, v) log(go.name .. "=" .. string.format("%g", v)) end)
    lb:AddSliderChange(music, function(go, v) log("again=" .. string.format("%g", v)) end)
    lb:AddValueChange(Obj("List"), function(go, pos) count = count + 1 end)
    lb:AddSliderChange(Obj("Ok"), function() log("never") end)  -- no slider: recorded, nothing attached
    assert(lb.scrollrectCount == 4)
    music:GetComponent("Slider").value = 3
    assert(taken() == "Music=3 again=3", "both listeners")
    lb:ClearValueChange()
    assert(lb.scrollrectCount == 4, "the length stays")
    music:GetComponent("Slider").value = 5
    assert(taken() == "", "released")
    lb:AddSliderChange(music, function(go, v) log("new=" .. string.format("%g", v)) end)
    assert(lb.scrollrectCount == 5, "appended after the emptied slots")
    music:GetComponent("Slider").value = 6
    assert(taken() == "new=6")
  )");
  // Only the four cleared slots; the fifth still holds the function bound after the clearing.
  for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(Tessel::Held(behaviour->scrollrects[i])) << i;
}

TEST_F(LuaBehaviourTest, PointerDownAndUpReachTheirFunctionsWithThePointerData) {
  Run(R"(
    lb:AddPointerDown(Obj("Target"), function(go, e) log("down:" .. go.name .. ":" .. e.position.x) end)
    lb:AddPointerDown(Obj("Target"), function() log("second") end)
    lb:AddPointerUp(Obj("Target"), function(go, e) log("up:" .. e.pointerId) end)
    assert(lb:Get(Obj("Target")) == EventTriggerListener.Get(Obj("Target").transform), "one listener")
  )");
  // Finger 3 rather than the default 0, so the logged pointerId shows that the touch's own number
  // came through.
  Tap(target, 3);
  // The second down function is missing from the text: for pointer events too, the first binding
  // of an object stays. The x position is a float, so its text depends on the Lua runtime.
  EXPECT_EQ(Taken(), testing_support::AsPrinted("down:Target:650.0 up:3"));
  // Clearing the clicks empties the pointer maps as well, so the next tap logs nothing.
  Run("lb:ClearClick()");
  EXPECT_TRUE(behaviour->poinsterDowns.empty() && behaviour->poinsterUps.empty());
  Tap(target);
  EXPECT_EQ(Taken(), "");
}

TEST_F(LuaBehaviourTest, TemplateEventTriggerEntriesCallScriptFunctionsByName) {
  // The panel was instantiated before this table existed, so the names in the template must be
  // looked up when the event fires, not when the trigger is loaded.
  Run(R"(
    Tapper = {
      OnDown = function(go) log("down:" .. go.name) end,
      OnClick = function(go) log("click:" .. go.name) end,
    }
  )");
  LogCapture log;
  // The centre of the Tap control: (400 - 300, 300 - 250).
  Tap({100, 50});
  EXPECT_EQ(Taken(), "down:Tap click:Tap");
  // The bad name stands in the same entry as Tapper.OnClick; it is logged and does not keep the
  // good call from running.
  EXPECT_TRUE(log.Contains("\"nodot\" names no Module.Function"));
}

TEST_F(LuaBehaviourTest, TenFingersOnABoundButtonAtOnceEachClick) {
  Run("lb:AddClick(Obj('Ok'), function() log('ok') end)");
  // The fingers land one pixel apart, at x from 100 to 109, well inside the button's 50 to 150.
  // All ten press in one frame and lift in the next, and each must give a click of its own.
  for (int f = 0; f < 10; ++f) InputFeed::PointerDown(f, ok + glm::vec2(f, 0));
  Frame();
  for (int f = 0; f < 10; ++f) InputFeed::PointerUp(f, ok + glm::vec2(f, 0));
  Frame();
  EXPECT_EQ(Taken(), "ok ok ok ok ok ok ok ok ok ok");
}

TEST_F(LuaBehaviourTest, BindingsOnDestroyedObjectsDoNothingAndDestructionReleasesThem) {
  // `gone` keeps the Lua reference past the object's destruction, which is the case under test.
  Run(R"(
    gone = Obj("Ok")
    lb:AddClick(Obj("Bad"), function() log("bad") end)
    lb:AddSliderChange(Obj("Music"), function() end)
  )");
  DestroyImmediate(Find("Ok"));
  Run(R"(
    lb:AddClick(gone, function() log("gone") end)
    lb:AddDrag(gone, function() end)
    lb:PCall(gone)
    lb:RemoveClick(gone)
  )");
  // Bad's entry alone: binding to the destroyed object added none, and the other calls on it
  // passed without an error.
  EXPECT_EQ(behaviour->buttons.size(), 1u);
  // The slots are copied out first because the behaviour and its maps go away with the panel. The
  // copies then tell whether the script functions were released.
  Tessel::ScriptSlot bad = behaviour->buttons.begin()->second.func;
  Tessel::ScriptSlot music = behaviour->scrollrects[0];
  DestroyImmediate(panel);
  EXPECT_FALSE(Tessel::Held(bad));
  EXPECT_FALSE(Tessel::Held(music));
}

// The opposite of the test above: a panel releases its functions when destroyed, while the
// manager's remain held. It needs no panel, so it runs on a plain Lua state with the shell's
// classes bound.
TEST(UIManagerBehaviour, TheUIManagerKeepsItsBindingsWhenDestroyed) {
  Engine engine;
  SceneObject* gm = engine.scene().Create("GameManager");
  auto* mgr = gm->AddComponent<Tessel::UIManager>();
  lua::State state;
  shell::BindAll(state);
  lua::Push(state.L(), mgr);
  lua_setglobal(state.L(), "mgr");
  engine.scene().Create("B");
  // The manager is a LuaBehaviour to the scripts too.
  ASSERT_TRUE(state.DoString("mgr:AddClick(SceneObject.Find('B'), function() end, false)"));
  // ASSERT, since the next line reads the first entry and needs one to be there.
  ASSERT_EQ(mgr->buttons.size(), 1u);
  Tessel::ScriptSlot slot = mgr->buttons.begin()->second.func;
  DestroyImmediate(gm);
  EXPECT_TRUE(Tessel::Held(slot));
}

// Adds a counting TeamPanel.ScrollDragCall, so tests can tell whether a gesture was decided in
// favour of dragging the item.
class LuaBehaviourDragTest : public LuaBehaviourTest {
 protected:
  LuaBehaviourDragTest() {
    Run(R"(
      scrollDragCalls = 0
      TeamPanel = { ScrollDragCall = function() scrollDragCalls = scrollDragCalls + 1 end }
    )");
  }
  float ContentX() const { return static_cast<RectTransform*>(Find("List/Grid")->transform())->anchoredPosition().x; }
  // A global that is missing or not a number reads as 0.
  int ScriptInt(const char* global) {
    lua_getglobal(L->L(), global);
    int v = static_cast<int>(lua_tointeger(L->L(), -1));
    lua_pop(L->L(), 1);
    return v;
  }
};

// In a list the same touch could mean scrolling or dragging. The first movement settles it for the
// whole gesture: the list scrolls only when the sideways part is strictly larger, as with 40
// against 5, and a tie of 30 and 30 goes to the item.
TEST_F(LuaBehaviourDragTest, TheFirstMovementInAGridListDecidesBetweenScrollingAndDragging) {
  struct Case {
    const char* what;
    glm::vec2 first;  // the first movement after the press (past the drag threshold)
    bool scrolls;
  };
  const Case cases[] = {
      {"horizontal first: the list scrolls", {-40, 5}, true},
      {"vertical first: the item drags", {5, 40}, false},
      {"equal: the item drags", {30, 30}, false},
  };
  // Bound once for all the cases, so each gesture has to decide anew and not keep the previous
  // answer.
  Run(R"(
    local it = Obj("List/Grid/Row/Item")
    lb:AddBeginDrag(it, function(go) log("begin") end, true, Obj("List"):GetComponent("ScrollRect"))
    lb:AddDrag(it, function(go, e) log("drag") end)
    lb:AddEndDrag(it, function(go) log("end") end)
  )");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counter runs on through the cases, so each compares with its value at the start.
    Run("TeamPanel_before = scrollDragCalls");
    float before = ContentX();
    // The later movements go the other way: the first one has decided the gesture.
    Drag(item, {c.first, {0, 40}, {-30, 0}});
    auto* drag = Find("List/Grid/Row/Item")->GetComponent<Tessel::DragBehaviour>();
    if (c.scrolls) {
      // While the list scrolls, the item's drag function stays silent, but its begin and end
      // functions still run.
      EXPECT_EQ(Taken(), "begin end");
      // The list follows from where the drag began (past the threshold): the last 30 px.
      EXPECT_FLOAT_EQ(ContentX(), before - 30);
      EXPECT_EQ(drag->checkMask, Tessel::DragBehaviour::ScrollsList);
      EXPECT_EQ(ScriptInt("scrollDragCalls"), ScriptInt("TeamPanel_before"));
    } else {
      // One "drag" for each of the three movements, including the sideways one at the end.
      EXPECT_EQ(Taken(), "begin drag drag drag end");
      EXPECT_FLOAT_EQ(ContentX(), before);
      EXPECT_EQ(drag->checkMask, Tessel::DragBehaviour::DragsItem);
      EXPECT_EQ(ScriptInt("scrollDragCalls"), ScriptInt("TeamPanel_before") + 1);
    }
    // Scrolls the list back, so that the item lies under the `item` point again for the next case.
    Find("List")->GetComponent<ScrollRect>()->SetHorizontalNormalizedPosition(0);
    Frame();
  }
}

TEST_F(LuaBehaviourDragTest, OutsideAGridOrWithoutDecisionEveryMovementDragsTheItem) {
  // Bound without the decision, the same item drags whatever the first movement.
  Run(R"(
    local it = Obj("List/Grid/Row/Item")
    lb:AddBeginDrag(it, function() log("begin") end)
    lb:AddDrag(it, function() log("drag") end, "Panel")
  )");
  // Where the pointer ends: (200 - 40, 200 - 20) = (160, 180). On an overlay canvas positions are
  // screen points, so the item's position can be compared with it directly.
  glm::vec2 end = item + glm::vec2(-40, 0) + glm::vec2(0, -20);
  Drag(item, {{-40, 0}, {0, -20}});
  EXPECT_EQ(Taken(), "begin drag drag");
  // Moved under the pointer on the canvas of the object named "Panel".
  glm::vec3 at = Find("List/Grid/Row/Item")->transform()->position();
  EXPECT_NEAR(at.x, end.x, 0.01f);
  EXPECT_NEAR(at.y, end.y, 0.01f);
  // No decision was asked for, so the team panel is not called even though the item lies in the
  // grid.
  EXPECT_EQ(ScriptInt("scrollDragCalls"), 0);
}

TEST_F(LuaBehaviourDragTest, TheCanvasGroupBlocksAgainOnlyWhenAnEndFunctionRan) {
  struct Case {
    const char* what;
    const char* bindEnd;
    bool blocksAfter;
  };
  // The order matters: both cases bind to the same item, and an end function, once added, stays.
  // The case without one has to come first.
  const Case cases[] = {
      {"without an end function the item stays see-through", "", false},
      {"an end function makes it block again", "lb:AddEndDrag(it, function() log('end') end)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* group = Find("List/Grid/Row/Item")->GetComponent<CanvasGroup>();
    // Set again for each case, because the first one leaves it false.
    group->blocksRaycasts = true;
    Run((std::string(
             "local it = Obj('List/Grid/Row/Item')\n"
             "lb:AddBeginDrag(it, function() log('begin:' .. tostring(it:GetComponent('CanvasGroup') ~= nil)) end)\n") +
         c.bindEnd)
            .c_str());
    Drag(item, {{0, -30}});
    EXPECT_EQ(group->blocksRaycasts, c.blocksAfter);
    // Throws the logged words away, as this test looks only at the canvas group.
    Taken();
  }
}

TEST_F(LuaBehaviourDragTest, AnItemDroppedOnATargetReachesItsDropFunctionsButNotWhenItLeftTheWindow) {
  Run(R"(
    local it = Obj("List/Grid/Row/Item")
    lb:AddBeginDrag(it, function() end)
    lb:AddDrag(it, function() end, "Panel")
    lb:AddEndDrag(it, function() log("end") end)
    lb:AddDrop(Obj("Target"), function(go, e) log("drop:" .. go.name .. ":" .. e.pointerDrag.name) end)
    lb:AddDrop(Obj("Target"), function(go) log("drop2") end)
  )");
  // The dragged item is under the pointer all the way, but lets the rays through to the target.
  Drag(item, {{100, -50}, {350, 0}});
  // The pointer ends at (650, 150), inside the target, which spans x 550 to 750 and y 25 to 175.
  // Drop functions stack and run in the order they were bound, before the end function.
  EXPECT_EQ(Taken(), "drop:Target:Item drop2 end");

  // Out of the window and cancelled by the platform there: the drag ends without a drop.
  Find("List/Grid/Row/Item")->transform()->SetPosition({item.x, item.y, 0});
  InputFeed::PointerDown(0, item);
  Frame();
  // Passes over the target first, so a drop there would have been possible, and then leaves the
  // 800 px wide window at x = 900.
  InputFeed::PointerMove(0, target);
  Frame();
  InputFeed::PointerMove(0, {900, 100});
  Frame();
  InputFeed::PointerCancel(0, {900, 100});
  Frame();
  EXPECT_EQ(Taken(), "end");
}

TEST_F(LuaBehaviourDragTest, ScriptsSetTheFunctionsOnTheDragAndDropComponentsThemselves) {
  // The item's template has no DragBehaviour; AddBeginDrag puts one on it, and the setters then
  // replace the function it holds.
  Run(R"(
    it = Obj("List/Grid/Row/Item")
    lb:AddBeginDrag(it, function() log("old") end)
    drag = it:GetComponent("DragBehaviour")
    drag:SetBeginDrag(function(go) log("begin:" .. go.name) end)
    drag:SetDrag(function(go) log("drag:" .. go.name) end)
    drag:SetEndDrag(function(go) log("end:" .. go.name) end)
    drag:SetGO(Obj("Ok"))
    drag:SetGO(nil)                       -- ignored: Ok stays the object passed
    drag:SetMask(true, Obj("List"):GetComponent("ScrollRect"))
    assert(drag.needPanDing and drag.canvas == nil)
  )");
  const float before = ContentX();
  Drag(item, {{-40, 5}, {-30, 0}});
  // SetGO changed the object the functions receive, so they log Ok although the item is the one
  // touched.
  EXPECT_EQ(Taken(), "begin:Ok end:Ok") << "a sideways gesture in the grid scrolls the list";
  EXPECT_LT(ContentX(), before);
  // Brings the item back under its point before the second gesture.
  Find("List")->GetComponent<ScrollRect>()->SetHorizontalNormalizedPosition(0);
  Frame();

  // With the mask off, the same item now drags whatever the first movement is, and the named
  // canvas lets it follow the pointer to the target. SetDrop replaces the function that AddDrop
  // stored, so "old drop" must not appear.
  Run(R"(
    drag:SetMask(false, nil)
    drag:SetCanvas("Panel")
    assert(not drag.needPanDing and drag.canvas ~= nil)
    drag:SetGO(it)
    lb:AddDrop(Obj("Target"), function() log("old drop") end)
    Obj("Target"):GetComponent("DropBehaviour"):SetDrop(function(go) log("drop:" .. go.name) end)
  )");
  Drag(item, {{100, -50}, {350, 0}});
  EXPECT_EQ(Taken(), "begin:Item drag:Item drag:Item drop:Target end:Item");
}

TEST_F(LuaBehaviourTest, CallMethodCallsTheModuleNamedAfterItsObject) {
  // The behaviour sits on the object named "Panel", so the global table of that name is its
  // module. The list {2, 3} is spread into a and b, giving 5, and both results come back in one
  // table. A function the module lacks gives nil and raises no error.
  Run(R"(
    Panel = { Sum = function(a, b) return a + b, "done" end }
    local r = lb:CallMethod("Sum", {2, 3})
    assert(r[1] == 5 and r[2] == "done", "results as a list")
    assert(lb:CallMethod("Missing") == nil, "no such function")
  )");
}

}  // namespace
