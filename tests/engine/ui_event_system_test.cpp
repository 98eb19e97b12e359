// The event system: pointer down, up and click reach the topmost target under the pointer;
// buttons and their listeners; the enabled flag; drags.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

using namespace engine;

namespace {

struct Dragger : Component, IBeginDragHandler, IDragHandler, IEndDragHandler {
  COVE_TYPE_NAME(Dragger)
  std::vector<std::string>* log = nullptr;
  void OnBeginDrag(PointerEventData&) override { log->push_back("begin"); }
  void OnDrag(PointerEventData&) override { log->push_back("drag"); }
  void OnEndDrag(PointerEventData&) override { log->push_back("end"); }
};

struct Dropper : Component, IDropHandler {
  COVE_TYPE_NAME(Dropper)
  std::vector<std::string>* log = nullptr;
  void OnDrop(PointerEventData&) override { log->push_back("drop"); }
};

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
    rt->SetSizeDelta(size);
    rt->SetPosition({centre.x, centre.y, 0});
    o->AddComponent<Image>();
    return o;
  }
  Button* ButtonBox(const char* name, Transform* parent, glm::vec2 centre, glm::vec2 size) {
    auto* b = Box(name, parent, centre, size)->AddComponent<Button>();
    b->onClick.AddListener([this, name] { clicks.push_back(name); });
    return b;
  }
  void Click(glm::vec2 p) {
    events->PointerDown(p);
    events->PointerUp(p);
  }
  std::vector<std::string> Take() { return std::exchange(clicks, {}); }

  Engine engine;
  EventSystem* events = nullptr;
  Canvas* canvas = nullptr;
  std::vector<std::string> clicks;
};

using V = std::vector<std::string>;

TEST_F(EventSystemTest, TheTopmostTargetTakesTheClick) {
  Transform* root = canvas->transform();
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
  Click({480, 300});
  EXPECT_EQ(Take(), V{"front"});

  // Not a raycast target: the pointer goes through to what lies behind.
  front->GetComponent<Image>()->raycastTarget = false;
  Click({420, 300});
  EXPECT_EQ(Take(), V{"back"});
  front->GetComponent<Image>()->raycastTarget = true;

  // A group that does not block raycasts lets them through too.
  front->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  Click({420, 300});
  EXPECT_EQ(Take(), V{"back"});
}

TEST_F(EventSystemTest, CanvasesStackBySortingOrderAndOverlayAboveCamera) {
  Canvas* high = MakeCanvas("High", 5);
  ButtonBox("on-high", high->transform(), {400, 300}, {100, 100});
  ButtonBox("on-low", canvas->transform(), {400, 300}, {100, 100});
  Click({400, 300});
  EXPECT_EQ(Take(), V{"on-high"});
  high->SetSortingOrder(-1);
  Click({400, 300});
  EXPECT_EQ(Take(), V{"on-low"});

  // A camera canvas lies under the overlay ones, whatever its sorting order.
  SceneObject* camObj = engine.scene().Create("cam");
  auto* cam = camObj->AddComponent<Camera>();
  cam->orthographic = true;
  Canvas* world = MakeCanvas("CameraCanvas", 100);
  world->SetRenderMode(RenderMode::ScreenSpaceCamera);
  world->SetWorldCamera(cam);
  auto* rt = engine.scene().Create("camera-button", std::make_unique<RectTransform>(), world->transform());
  static_cast<RectTransform*>(rt->transform())->SetSizeDelta({100, 100});  // centred on the canvas
  rt->AddComponent<Image>();
  rt->AddComponent<Button>()->onClick.AddListener([this] { clicks.push_back("camera"); });
  Click({400, 300});
  EXPECT_EQ(Take(), V{"on-low"});
  engine.DestroyImmediate(high->sceneObject());
  engine.DestroyImmediate(canvas->sceneObject());
  Click({400, 300});  // reached through the camera's conversion
  EXPECT_EQ(Take(), V{"camera"});
  Click({300, 300});  // 100 pixels left of the centre: off the 100-unit-wide button
  EXPECT_EQ(Take(), V{});
}

TEST_F(EventSystemTest, AClickNeedsPressAndReleaseOnTheSameTarget) {
  Button* a = ButtonBox("a", canvas->transform(), {200, 300}, {100, 100});
  ButtonBox("b", canvas->transform(), {600, 300}, {100, 100});
  events->PointerDown({200, 300});
  EXPECT_TRUE(a->isPressed());
  EXPECT_TRUE(events->IsPointerOverGameObject());
  events->PointerUp({600, 300});
  EXPECT_FALSE(a->isPressed());  // pointer up still reaches the pressed one
  EXPECT_EQ(Take(), V{});
  events->PointerUp({200, 300});  // a release without a press does nothing
  EXPECT_EQ(Take(), V{});
}

TEST_F(EventSystemTest, ButtonsThatCannotBeUsedIgnoreClicks) {
  Button* b = ButtonBox("b", canvas->transform(), {400, 300}, {100, 100});
  b->SetInteractable(false);
  Click({400, 300});
  EXPECT_EQ(Take(), V{});
  b->SetInteractable(true);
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
  EventSystem::QueuePointer(PointerPhase::Down, {400, 300});
  EventSystem::QueuePointer(PointerPhase::Up, {400, 300});
  engine.Step(1.0f / 60);
  events->SetEnabled(true);
  engine.Step(1.0f / 60);
  EXPECT_EQ(Take(), V{});

  // A press held while input is switched off does not click when it comes back.
  events->PointerDown({400, 300});
  events->SetEnabled(false);
  events->SetEnabled(true);
  events->PointerUp({400, 300});
  EXPECT_EQ(Take(), V{});
}

TEST_F(EventSystemTest, QueuedInputIsDispatchedAtTheNextInputStage) {
  ButtonBox("b", canvas->transform(), {400, 300}, {100, 100});
  EventSystem::QueuePointer(PointerPhase::Down, {400, 300});
  EventSystem::QueuePointer(PointerPhase::Up, {400, 300});
  EXPECT_EQ(Take(), V{});
  engine.Step(1.0f / 60);
  EXPECT_EQ(Take(), V{"b"});
  engine.Step(1.0f / 60);
  EXPECT_EQ(Take(), V{});
}

TEST_F(EventSystemTest, ListenersRunPersistentFirstAndChangesApplyFromTheNextClick) {
  SceneObject* o = Box("b", canvas->transform(), {400, 300}, {100, 100});
  auto* b = o->AddComponent<Button>();
  b->onClick.AddPersistentListener("Panel.OnClick", [this] { clicks.push_back("persistent"); });
  int second = 0;
  b->onClick.AddListener([&] {
    clicks.push_back("first");
    if (!second) second = b->onClick.AddListener([this] { clicks.push_back("second"); });
  });
  Click({400, 300});
  EXPECT_EQ(Take(), (V{"persistent", "first"}));
  Click({400, 300});
  EXPECT_EQ(Take(), (V{"persistent", "first", "second"}));
  b->onClick.RemoveListener(second);
  Click({400, 300});
  EXPECT_EQ(Take(), (V{"persistent", "first"}));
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
  events->PointerMove({203, 302});
  events->PointerUp({203, 302});
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Take(), V{"source"});
}

TEST_F(EventSystemTest, AHandlerThatSwitchesInputOffEndsTheDispatchSafely) {
  Button* b = ButtonBox("b", canvas->transform(), {400, 300}, {100, 100});
  b->onClick.AddListener([this] { events->SetEnabled(false); });
  EventSystem::QueuePointer(PointerPhase::Down, {400, 300});
  EventSystem::QueuePointer(PointerPhase::Up, {400, 300});
  EventSystem::QueuePointer(PointerPhase::Down, {400, 300});
  EventSystem::QueuePointer(PointerPhase::Up, {400, 300});
  engine.Step(1.0f / 60);
  EXPECT_EQ(Take(), V{"b"});  // the second click came after input was switched off
}

}  // namespace
