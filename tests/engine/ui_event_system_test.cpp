// The event system: pointer down, up and click reach the topmost target under the pointer;
// buttons and their listeners; the enabled flag; drags.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/input_feed.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

using namespace engine;

namespace {

// The handlers write through a borrowed pointer without checking it, so log must point at a live
// vector before the first drag reaches this component.
struct Dragger : Component, IBeginDragHandler, IDragHandler, IEndDragHandler {
  COVE_TYPE_NAME(Dragger)
  std::vector<std::string>* log = nullptr;
  void OnBeginDrag(PointerEventData&) override { log->push_back("begin"); }
  void OnDrag(PointerEventData&) override { log->push_back("drag"); }
  void OnEndDrag(PointerEventData&) override { log->push_back("end"); }
};

// Goes on the object a drag is released over. Writing into the same vector as the Dragger lets a
// test check that the drop comes before the end.
struct Dropper : Component, IDropHandler {
  COVE_TYPE_NAME(Dropper)
  std::vector<std::string>* log = nullptr;
  void OnDrop(PointerEventData&) override { log->push_back("drop"); }
};

// Writes every event it gets as "<name>:<event>".
struct Recorder : Component,
                  IPointerEnterHandler,
                  IPointerExitHandler,
                  IPointerDownHandler,
                  IPointerUpHandler,
                  IPointerClickHandler,
                  ISelectHandler,
                  IDeselectHandler,
                  IUpdateSelectedHandler,
                  IInitializePotentialDragHandler,
                  IBeginDragHandler,
                  IDragHandler,
                  IEndDragHandler,
                  IDropHandler,
                  IScrollHandler {
  COVE_TYPE_NAME(Recorder)
  std::vector<std::string>* log = nullptr;
  // Compared with the bare event name, such as "down", and not with the prefixed text that goes
  // into the log.
  std::string throwOn;  // an event whose handler throws
  bool immediateDrag = false;
  glm::vec2 lastScroll{0};
  // Logs first and throws afterwards, so an event whose handler fails still leaves its entry. The
  // prefix is the object's name, so two recorders on one object write identical lines.
  void Note(const char* e) {
    log->push_back(GetName() + ":" + e);
    if (throwOn == e) throw std::runtime_error("handler failed");
  }
  void OnPointerEnter(PointerEventData&) override { Note("enter"); }
  void OnPointerExit(PointerEventData&) override { Note("exit"); }
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData&) override { Note("click"); }
  void OnSelect(BaseEventData&) override { Note("select"); }
  void OnDeselect(BaseEventData&) override { Note("deselect"); }
  void OnUpdateSelected(BaseEventData&) override { Note("update"); }
  // The flag is cleared in the event data that the event system passes in, while the press is
  // still being handled. The next move can then begin a drag however short it is.
  void OnInitializePotentialDrag(PointerEventData& d) override {
    Note("init");
    if (immediateDrag) d.useDragThreshold = false;
  }
  void OnBeginDrag(PointerEventData&) override { Note("begin"); }
  void OnDrag(PointerEventData&) override { Note("drag"); }
  void OnEndDrag(PointerEventData&) override { Note("end"); }
  void OnDrop(PointerEventData&) override { Note("drop"); }
  void OnScroll(PointerEventData& d) override {
    // Stored before Note, which may throw, so the delta is kept either way.
    lastScroll = d.scrollDelta;
    Note("scroll");
  }
};

// Gives each test a fresh 800 x 600 engine with one event system and one overlay canvas of sorting
// order 0, whose centre is pixel (400, 300). Tests build boxes on the canvas, then either call the
// pointer methods on events, which dispatch at once, or queue input and call engine.Step. Buttons
// made by ButtonBox append their name to clicks, and Take hands that list over.
class EventSystemTest : public ::testing::Test {
 protected:
  EventSystemTest() : engine(Options()) {
    events = engine.scene().Create("EventSystem")->AddComponent<EventSystem>();
    canvas = MakeCanvas("Canvas", 0);
  }
  static EngineOptions Options() {
    EngineOptions o;
    o.platform.screenWidth = 800;
    o.platform.screenHeight = 600;
    return o;
  }
  // An overlay canvas: its world x, y are screen pixels.
  Canvas* MakeCanvas(const char* name, int order) {
    auto* c = engine.scene().Create(name, std::make_unique<RectTransform>())->AddComponent<Canvas>();
    c->SetSortingOrder(order);
    return c;
  }
  // A rectangle of that size centred on the screen point, under `parent`.
  SceneObject* Box(const char* name, Transform* parent, glm::vec2 centre, glm::vec2 size) {
    SceneObject* o = engine.scene().Create(name, std::make_unique<RectTransform>(), parent);
    auto* rt = static_cast<RectTransform*>(o->transform());
    // With the default anchors, which coincide at the parent's centre, the size delta is the size
    // itself.
    rt->SetSizeDelta(size);
    // This sets the world position, so nested boxes are also given in screen pixels and not
    // relative to their parent.
    rt->SetPosition({centre.x, centre.y, 0});
    o->AddComponent<Image>();
    return o;
  }
  Button* ButtonBox(const char* name, Transform* parent, glm::vec2 centre, glm::vec2 size) {
    auto* b = Box(name, parent, centre, size)->AddComponent<Button>();
    // The lambda keeps the name pointer and not the text, so name must outlive the button. String
    // literals do.
    b->onClick.AddListener([this, name] { clicks.push_back(name); });
    return b;
  }
  void Click(glm::vec2 p) {
    events->PointerDown(p);
    events->PointerUp(p);
  }
  // Empties the list as it returns it, so each expectation sees only the clicks since the last
  // Take.
  std::vector<std::string> Take() { return std::exchange(clicks, {}); }

  Engine engine;
  EventSystem* events = nullptr;
  Canvas* canvas = nullptr;
  std::vector<std::string> clicks;
};

using V = std::vector<std::string>;

TEST_F(EventSystemTest, TheTopmostTargetTakesTheClick) {
  Transform* root = canvas->transform();
  // This one spans x 300 to 500 and the front one 350 to 550, so x = 420 lies in both and x = 320
  // in this one alone.
  ButtonBox("back", root, {400, 300}, {200, 200});
  SceneObject* front = ButtonBox("front", root, {450, 300}, {200, 200})->sceneObject();
  Click({420, 300});  // both overlap here: the later sibling lies in front
  EXPECT_EQ(Take(), V{"front"});
  Click({320, 300});  // only the back one
  EXPECT_EQ(Take(), V{"back"});
  Click({10, 10});  // nothing
  EXPECT_EQ(Take(), V{});

  // A child graphic without a handler passes the click to its button ancestor.
  Box("label", front->transform(), {480, 300}, {20, 20});
  // The point also lies inside the back button, so a click that fell through the label would show
  // up as "back".
  Click({480, 300});
  EXPECT_EQ(Take(), V{"front"});

  // Not a raycast target: the pointer goes through to what lies behind.
  front->GetComponent<Image>()->raycastTarget = false;
  // x = 420 keeps clear of the label, which spans 470 to 490. The label is still a raycast target
  // and would hand the click to the front button.
  Click({420, 300});
  EXPECT_EQ(Take(), V{"back"});
  // Switched back on so that the group alone accounts for the next result.
  front->GetComponent<Image>()->raycastTarget = true;

  // A group that does not block raycasts lets them through too.
  front->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  Click({420, 300});
  EXPECT_EQ(Take(), V{"back"});
}

TEST_F(EventSystemTest, CanvasesStackBySortingOrderAndOverlayAboveCamera) {
  Canvas* high = MakeCanvas("High", 5);
  ButtonBox("on-high", high->transform(), {400, 300}, {100, 100});
  // Same size and place as the other button, so only the sorting order of the two canvases, 5
  // against 0, can decide.
  ButtonBox("on-low", canvas->transform(), {400, 300}, {100, 100});
  Click({400, 300});
  EXPECT_EQ(Take(), V{"on-high"});
  // Now below the 0 of the fixture's canvas. The winner changes although the hierarchy stays as it
  // was.
  high->SetSortingOrder(-1);
  Click({400, 300});
  EXPECT_EQ(Take(), V{"on-low"});

  // A camera canvas lies under the overlay ones, whatever its sorting order.
  SceneObject* camObj = engine.scene().Create("cam");
  auto* cam = camObj->AddComponent<Camera>();
  cam->orthographic = true;
  // An order of 100 would win over both overlay canvases if the order were compared across render
  // modes.
  Canvas* world = MakeCanvas("CameraCanvas", 100);
  world->SetRenderMode(RenderMode::ScreenSpaceCamera);
  world->SetWorldCamera(cam);
  auto* rt = engine.scene().Create("camera-button", std::make_unique<RectTransform>(), world->transform());
  static_cast<RectTransform*>(rt->transform())->SetSizeDelta({100, 100});  // centred on the canvas
  rt->AddComponent<Image>();
  rt->AddComponent<Button>()->onClick.AddListener([this] { clicks.push_back("camera"); });
  Click({400, 300});
  EXPECT_EQ(Take(), V{"on-low"});
  // The overlay canvases have to be gone before the next click, hence the immediate form. The
  // fixture's canvas pointer must not be used after these two lines.
  engine.DestroyImmediate(high->sceneObject());
  engine.DestroyImmediate(canvas->sceneObject());
  Click({400, 300});  // reached through the camera's conversion
  EXPECT_EQ(Take(), V{"camera"});
  Click({300, 300});  // 100 pixels left of the centre: off the 100-unit-wide button
  EXPECT_EQ(Take(), V{});
}

TEST_F(EventSystemTest, AClickNeedsPressAndReleaseOnTheSameTarget) {
  // Spans x 150 to 250, and b spans 550 to 650, so the release at x = 600 is over b while a is the
  // one that was pressed.
  Button* a = ButtonBox("a", canvas->transform(), {200, 300}, {100, 100});
  ButtonBox("b", canvas->transform(), {600, 300}, {100, 100});
  events->PointerDown({200, 300});
  EXPECT_TRUE(a->isPressed());
  // True with no move beforehand: a press alone also updates what lies under the pointer.
  EXPECT_TRUE(events->IsPointerOverGameObject());
  events->PointerUp({600, 300});
  EXPECT_FALSE(a->isPressed());  // pointer up still reaches the pressed one
  EXPECT_EQ(Take(), V{});
  // The release over b has already used up the press, so this one has no pressed target to match,
  // even though it lands on a.
  events->PointerUp({200, 300});  // a release without a press does nothing
  EXPECT_EQ(Take(), V{});
}

// Each way of blocking is undone before the next is tried, so only one is in force at a time. The
// last click shows that the button works again once all of them are lifted.
TEST_F(EventSystemTest, ButtonsThatCannotBeUsedIgnoreClicks) {
  Button* b = ButtonBox("b", canvas->transform(), {400, 300}, {100, 100});
  b->SetInteractable(false);
  Click({400, 300});
  EXPECT_EQ(Take(), V{});
  b->SetInteractable(true);
  // The group sits on the canvas object, an ancestor of the button, so its flag has to be found by
  // looking up the tree.
  auto* group = canvas->sceneObject()->AddComponent<CanvasGroup>();
  group->interactable = false;
  Click({400, 300});
  EXPECT_EQ(Take(), V{});
  group->interactable = true;
  b->SetEnabled(false);
  Click({400, 300});
  EXPECT_EQ(Take(), V{});
  b->SetEnabled(true);
  Click({400, 300});
  EXPECT_EQ(Take(), V{"b"});
}

TEST_F(EventSystemTest, DisabledEventSystemDispatchesNothingAndDropsWhatCameMeanwhile) {
  ButtonBox("b", canvas->transform(), {400, 300}, {100, 100});
  events->SetEnabled(false);
  EXPECT_EQ(EventSystem::current(), nullptr);
  Click({400, 300});
  // Queueing is static and may be called while no event system is current.
  EventSystem::QueuePointer(PointerPhase::Down, {400, 300});
  EventSystem::QueuePointer(PointerPhase::Up, {400, 300});
  // One step runs while the system is off and one after it is back on. The second would deliver
  // the queued press and release if they had been kept.
  engine.Step(1.0f / 60);
  events->SetEnabled(true);
  engine.Step(1.0f / 60);
  EXPECT_EQ(Take(), V{});

  // A press held while input is switched off does not click when it comes back.
  events->PointerDown({400, 300});
  events->SetEnabled(false);
  events->SetEnabled(true);
  // The release lands on the very button that was pressed, so only the forgotten press can keep it
  // from clicking.
  events->PointerUp({400, 300});
  EXPECT_EQ(Take(), V{});
}

TEST_F(EventSystemTest, QueuedInputIsDispatchedAtTheNextInputStage) {
  ButtonBox("b", canvas->transform(), {400, 300}, {100, 100});
  EventSystem::QueuePointer(PointerPhase::Down, {400, 300});
  EventSystem::QueuePointer(PointerPhase::Up, {400, 300});
  // Queueing dispatches nothing by itself; the click appears only after the step.
  EXPECT_EQ(Take(), V{});
  engine.Step(1.0f / 60);
  EXPECT_EQ(Take(), V{"b"});
  // A second step with nothing new queued shows that input is consumed and not replayed.
  engine.Step(1.0f / 60);
  EXPECT_EQ(Take(), V{});
}

TEST_F(EventSystemTest, ListenersRunPersistentFirstAndChangesApplyFromTheNextClick) {
  SceneObject* o = Box("b", canvas->transform(), {400, 300}, {100, 100});
  auto* b = o->AddComponent<Button>();
  b->onClick.AddPersistentListener("Panel.OnClick", [this] { clicks.push_back("persistent"); });
  // Holds the id that AddListener returns, with 0 standing for "not added yet". It stays set after
  // RemoveListener, so the third click does not add the listener again.
  int second = 0;
  b->onClick.AddListener([&] {
    clicks.push_back("first");
    // Adds to the event while that event is being raised. The new listener must not join the click
    // in progress: the first click gives two entries and the second gives three.
    if (!second) second = b->onClick.AddListener([this] { clicks.push_back("second"); });
  });
  Click({400, 300});
  EXPECT_EQ(Take(), (V{"persistent", "first"}));
  Click({400, 300});
  EXPECT_EQ(Take(), (V{"persistent", "first", "second"}));
  b->onClick.RemoveListener(second);
  Click({400, 300});
  EXPECT_EQ(Take(), (V{"persistent", "first"}));
  // Clears the listeners added at run time only; the persistent one still counts and still runs.
  b->onClick.RemoveAllListeners();
  EXPECT_EQ(b->onClick.GetPersistentEventCount(), 1);
  Click({400, 300});
  EXPECT_EQ(Take(), V{"persistent"});
}

TEST_F(EventSystemTest, ADragPastTheThresholdDropsInsteadOfClicking) {
  std::vector<std::string> log;
  SceneObject* source = ButtonBox("source", canvas->transform(), {200, 300}, {100, 100})->sceneObject();
  source->AddComponent<Dragger>()->log = &log;
  SceneObject* target = Box("target", canvas->transform(), {600, 300}, {100, 100});
  target->AddComponent<Dropper>()->log = &log;

  // The 5 pixel move logs nothing. The move to x = 400 is past the threshold and sends both begin
  // and drag, the move to 600 sends the second drag, and the release sends drop to the target and
  // then end to the source.
  events->PointerDown({200, 300});
  events->PointerMove({205, 300});  // under the threshold
  EXPECT_TRUE(log.empty());
  events->PointerMove({400, 300});
  events->PointerMove({600, 300});
  events->PointerUp({600, 300});
  EXPECT_EQ(log, (V{"begin", "drag", "drag", "drop", "end"}));
  EXPECT_EQ(Take(), V{});

  log.clear();
  events->PointerDown({200, 300});
  // About 3.6 pixels from the press, so no drag begins and the release still counts as a click.
  events->PointerMove({203, 302});
  events->PointerUp({203, 302});
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Take(), V{"source"});
}

TEST_F(EventSystemTest, AHandlerThatSwitchesInputOffEndsTheDispatchSafely) {
  Button* b = ButtonBox("b", canvas->transform(), {400, 300}, {100, 100});
  // Runs after the listener from ButtonBox, so "b" is already recorded when input goes off. Both
  // clicks are queued before the step, which puts the switch in the middle of one dispatch.
  b->onClick.AddListener([this] { events->SetEnabled(false); });
  EventSystem::QueuePointer(PointerPhase::Down, {400, 300});
  EventSystem::QueuePointer(PointerPhase::Up, {400, 300});
  EventSystem::QueuePointer(PointerPhase::Down, {400, 300});
  EventSystem::QueuePointer(PointerPhase::Up, {400, 300});
  engine.Step(1.0f / 60);
  EXPECT_EQ(Take(), V{"b"});  // the second click came after input was switched off
}

// Adds recorders that all write into one log, so a test can check the order of events across
// objects as well as within one.
class RecorderTest : public EventSystemTest {
 protected:
  Recorder* Rec(const char* name, Transform* parent, glm::vec2 centre, glm::vec2 size) {
    auto* r = Box(name, parent, centre, size)->AddComponent<Recorder>();
    r->log = &log;
    return r;
  }
  V TakeLog() { return std::exchange(log, {}); }
  std::vector<std::string> log;
};

TEST_F(RecorderTest, EnterAndExitFollowThePointerThroughTheTree) {
  Recorder* outer = Rec("outer", canvas->transform(), {400, 300}, {300, 300});
  Rec("inner", outer->transform(), {400, 300}, {50, 50});
  Rec("other", canvas->transform(), {700, 300}, {50, 50});
  struct Step {
    glm::vec2 to;
    V events;
  };
  // The steps form one path: each expects the pointer where the step before left it, so they
  // cannot be reordered. The outer box spans x 250 to 550, the inner 375 to 425 and the other 675
  // to 725.
  const std::vector<Step> steps = {
      {{300, 300}, {"outer:enter"}},
      {{400, 300}, {"inner:enter"}},  // the parent keeps the pointer
      {{401, 300}, {}},               // no change
      {{300, 300}, {"inner:exit"}},
      {{700, 300}, {"outer:exit", "other:enter"}},
      {{10, 10}, {"other:exit"}},
      {{400, 300}, {"outer:enter", "inner:enter"}},  // outermost first
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.to.x);
    events->PointerMove(s.to);
    EXPECT_EQ(TakeLog(), s.events);
  }
  events->PointerCancel({400, 300});  // a pointer given up leaves everything, innermost first
  EXPECT_EQ(TakeLog(), (V{"inner:exit", "outer:exit"}));
}

TEST_F(RecorderTest, PressSelectsReleaseClicksAndTheSelectionHearsEveryFrame) {
  Recorder* a = Rec("a", canvas->transform(), {200, 300}, {100, 100});
  Recorder* b = Rec("b", canvas->transform(), {600, 300}, {100, 100});
  events->SetSelectedGameObject(a->sceneObject());
  EXPECT_EQ(TakeLog(), V{"a:select"});
  // Each step sends the selected object one update, so two steps give two entries.
  engine.Step(1.0f / 60);
  engine.Step(1.0f / 60);
  EXPECT_EQ(TakeLog(), (V{"a:update", "a:update"}));
  // Pressing something that takes no selection gives it up.
  Box("plain", canvas->transform(), {400, 100}, {50, 50});
  // The box has an image but no handlers, so the log shows only the loss of the selection.
  Click({400, 100});
  EXPECT_EQ(TakeLog(), V{"a:deselect"});
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
  Click({600, 300});
  // No select entry appears: a recorder hears about selection but does not ask for it when
  // pressed, unlike the button below.
  EXPECT_EQ(TakeLog(), (V{"b:enter", "b:down", "b:init", "b:up", "b:click"}));
  // A selectable selects itself when pressed.
  SceneObject* s = ButtonBox("button", canvas->transform(), {400, 500}, {60, 60})->sceneObject();
  Click({400, 500});
  EXPECT_EQ(events->currentSelectedGameObject(), s);
  EXPECT_TRUE(s->GetComponent<Button>()->isSelected());
  (void)b;
}

TEST_F(RecorderTest, DragsBeginPastTheThresholdUnlessTheHandlerAsksForAtOnce) {
  Recorder* r = Rec("r", canvas->transform(), {400, 300}, {200, 200});
  Rec("target", canvas->transform(), {700, 300}, {100, 100});
  // Moving 5 pixels logs nothing and 20 pixels begins the drag. On the way to the target, exit and
  // enter are sent before that move's drag. The release sends up, drop and end, and no click.
  events->PointerDown({400, 300});
  events->PointerMove({405, 300});
  events->PointerMove({420, 300});
  events->PointerMove({700, 300});
  events->PointerUp({700, 300});
  EXPECT_EQ(TakeLog(), (V{"r:enter", "r:down", "r:init", "r:begin", "r:drag", "r:exit", "target:enter", "r:drag",
                          "r:up", "target:drop", "r:end"}));
  // The pointer's data outlives the release: the press position can still be read, while the
  // dragged object has been cleared.
  const PointerEventData* d = events->GetPointerData(0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->pressPosition, glm::vec2(400, 300));
  EXPECT_EQ(d->pointerDrag.Get(), nullptr);

  // Has to be set before the press, because the init handler reads it during PointerDown. One
  // pixel is then enough to begin.
  r->immediateDrag = true;
  events->PointerDown({400, 300});
  events->PointerMove({401, 300});
  EXPECT_EQ(TakeLog(), (V{"target:exit", "r:enter", "r:down", "r:init", "r:begin", "r:drag"}));
}

TEST_F(RecorderTest, ADragThatLeavesTheScreenEndsWithoutADropAndACancelEndsIt) {
  Rec("r", canvas->transform(), {400, 300}, {200, 200});
  events->PointerDown({400, 300});
  // Far past the threshold, so this one move sends the exit first and then begin and drag.
  events->PointerMove({-100, 300});  // off the screen: nothing under it, the drag goes on
  events->PointerMove({-300, -50});
  events->PointerUp({-300, -50});
  EXPECT_EQ(TakeLog(), (V{"r:enter", "r:down", "r:init", "r:exit", "r:begin", "r:drag", "r:drag", "r:up", "r:end"}));
  EXPECT_FALSE(events->IsPointerOverGameObject());

  // The platform gives the pointer up mid-drag (it left the window): no click, no drop.
  EventSystem::QueuePointer(PointerPhase::Down, {400, 300});
  EventSystem::QueuePointer(PointerPhase::Move, {450, 300});
  // With nothing else to leave behind, the cancel sends up and end and then also exit. After an
  // ordinary release over the object the pointer would still be inside it.
  EventSystem::QueuePointer(PointerPhase::Cancel, {450, 300});
  engine.Step(1.0f / 60);
  EXPECT_EQ(TakeLog(), (V{"r:enter", "r:down", "r:init", "r:begin", "r:drag", "r:up", "r:end", "r:exit"}));
}

TEST_F(RecorderTest, HandlersOnDestroyedObjectsAreSkippedAndAThrowingOneDoesNotStopTheRest) {
  Recorder* r = Rec("r", canvas->transform(), {400, 300}, {200, 200});
  // Only the first recorder throws. Both sit on one object and share its name, so every event is
  // expected twice, the failing down included.
  r->throwOn = "down";
  auto* second = r->sceneObject()->AddComponent<Recorder>();
  second->log = &log;
  events->PointerDown({400, 300});
  events->PointerUp({400, 300});
  // The first recorder's down threw: the second still heard it, and the press went on.
  EXPECT_EQ(TakeLog(),
            (V{"r:enter", "r:enter", "r:down", "r:down", "r:init", "r:init", "r:up", "r:up", "r:click", "r:click"}));

  // Destroyed between press and release: nothing more reaches it, nothing crashes.
  r->throwOn.clear();
  events->PointerDown({400, 300});
  // Discards the entries of the press, so the last check covers only what comes after the object
  // is destroyed.
  TakeLog();
  engine.DestroyImmediate(r->sceneObject());
  events->PointerMove({450, 300});
  events->PointerUp({450, 300});
  EXPECT_EQ(TakeLog(), V{});

  // A handler that destroys its own object mid-drag.
  Recorder* d = Rec("d", canvas->transform(), {400, 300}, {200, 200});
  events->PointerDown({400, 300});
  events->PointerMove({420, 300});
  // A drag is in progress here, with begin and one drag already logged. The later move and release
  // must add nothing.
  engine.DestroyImmediate(d->sceneObject());
  events->PointerMove({440, 300});
  events->PointerUp({440, 300});
  EXPECT_EQ(TakeLog(), (V{"d:enter", "d:down", "d:init", "d:begin", "d:drag"}));
}

TEST_F(RecorderTest, TenPointersPressAtOnceAndTheEleventhIsIgnored) {
  std::vector<Recorder*> recs;
  static const char* names[] = {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10"};
  // The boxes are 60 wide and 70 apart, so they do not overlap. The last is centred at x = 740 and
  // ends at 770, still on the screen.
  for (int i = 0; i < 11; ++i) recs.push_back(Rec(names[i], canvas->transform(), {40.0f + 70 * i, 300}, {60, 60}));
  for (int i = 0; i < 11; ++i) EventSystem::QueuePointer(PointerPhase::Down, {40.0f + 70 * i, 300}, i);
  // Queued after all the presses, so the pointers are held down together before the first is
  // released.
  for (int i = 0; i < 11; ++i) EventSystem::QueuePointer(PointerPhase::Up, {40.0f + 70 * i, 300}, i);
  engine.Step(1.0f / 60);
  V got = TakeLog();
  // Looks only for each click, since the order between pointers is not part of the check.
  for (int i = 0; i < 10; ++i)
    EXPECT_NE(std::find(got.begin(), got.end(), std::string(names[i]) + ":click"), got.end()) << names[i];
  // rfind from position 0 tests for a prefix, so this counts every kind of event the eleventh box
  // might have got, not just clicks.
  EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const std::string& e) { return e.rfind("p10:", 0) == 0; }), 0);
}

TEST_F(RecorderTest, ScrollGoesToTheHandlerUnderThePointer) {
  Recorder* r = Rec("list", canvas->transform(), {400, 300}, {200, 200});
  // Covers the scrolled point and has no handler, so the scroll has to climb to the list.
  Box("row", r->transform(), {400, 300}, {50, 50});
  EventSystem::QueueScroll({400, 300}, {0, -3});
  engine.Step(1.0f / 60);
  EXPECT_EQ(TakeLog(), (V{"list:enter", "list:scroll"}));
  EXPECT_EQ(r->lastScroll, glm::vec2(0, -3));
  EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0, -3));

  // The platform's wheel scrolls what lies under its pointer; its pointer makes touches.
  InputFeed::PointerMove(0, {10, 10});
  // The wheel carries no position and uses the pointer's, here (10, 10), off the list. The list
  // therefore gets an exit and no scroll.
  InputFeed::Wheel({0, 1});
  engine.Step(1.0f / 60);
  EXPECT_EQ(TakeLog(), V{"list:exit"});
  InputFeed::PointerDown(0, {400, 300});
  InputFeed::Wheel({0, 2});
  engine.Step(1.0f / 60);
  EXPECT_EQ(TakeLog(), (V{"list:enter", "list:down", "list:init", "list:scroll"}));
  EXPECT_EQ(r->lastScroll, glm::vec2(0, 2));
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  InputFeed::PointerUp(0, {400, 300});
  // The touch is still listed in the frame in which it ends, which is why index 0 can be read
  // below.
  engine.Step(1.0f / 60);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(EventSystemTest, RaycastsHonourGroupsRaycastersAndOrder) {
  SceneObject* panel = Box("panel", canvas->transform(), {400, 300}, {400, 400});
  SceneObject* child = Box("child", panel->transform(), {400, 300}, {100, 100});
  SceneObject* later = Box("later", canvas->transform(), {400, 300}, {50, 50});
  auto names = [&] {
    // RaycastAll returns the hits from front to back. All three boxes cover the point: a child
    // comes before its parent, and a later sibling before an earlier one.
    V out;
    for (auto& r : events->RaycastAll({400, 300})) out.push_back(r.gameObject->GetName());
    return out;
  };
  EXPECT_EQ(names(), (V{"later", "child", "panel"}));
  later->transform()->SetAsFirstSibling();  // sibling order is hit order
  EXPECT_EQ(names(), (V{"child", "panel", "later"}));
  auto* group = panel->AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  // The panel's group also takes out its child, although the child has no group of its own yet.
  EXPECT_EQ(names(), V{"later"});
  auto* inner = child->AddComponent<CanvasGroup>();
  inner->ignoreParentGroups = true;  // stops the walk up: the child is hit again
  EXPECT_EQ(names(), (V{"child", "later"}));
  group->blocksRaycasts = true;
  // Puts the child's centre at x = 400 + 300 = 700, so it spans 650 to 750 and no longer covers
  // the point. The panel is back because its group blocks again.
  child->transform()->SetLocalPosition({300, 0, 0});  // moved away: the cached extents follow
  EXPECT_EQ(names(), (V{"panel", "later"}));
  // The fixture adds no raycaster, yet its canvas is hit. One that is present but disabled takes
  // every graphic of the canvas out of the results.
  auto* raycaster = canvas->sceneObject()->AddComponent<GraphicRaycaster>();
  raycaster->SetEnabled(false);
  EXPECT_EQ(names(), V{});
}

}  // namespace
