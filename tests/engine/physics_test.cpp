// Physics raycasts: nearest hit, maximum distance, layer masks, scaled and turned shapes,
// rays from inside; the plane; mouse messages to the collider under the pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/physics/mouse_events.h"
#include "engine/physics/physics.h"
#include "engine/physics/plane.h"
#include "engine/render/camera.h"

using namespace engine;

namespace {

// Casts rays at shapes placed by Shape(), checks a plane's ray test, and drives mouse messages
// through a camera. The collider tests query right after placing or changing a shape, with no
// Step() between, so a query must see the current transform and enabled state. The mouse test
// instead reports pointer phases to Input and steps frames; a Clicky beside the box's collider
// writes each message to a log whose order is checked.
class PhysicsTest : public ::testing::Test {
 protected:
  template <class C>
  C* Shape(const char* name, glm::vec3 at, int layer = 0) {
    SceneObject* o = engine.scene().Create(name);
    o->transform()->SetPosition(at);
    o->SetLayer(layer);
    return o->AddComponent<C>();
  }
  Engine engine;
};

TEST_F(PhysicsTest, RaycastFindsTheNearestColliderWithinReachOnTheMaskedLayers) {
  Shape<BoxCollider>("near", {0, 0, 5});
  Shape<SphereCollider>("far", {0, 0, 10});
  Shape<BoxCollider>("ui", {0, 0, 2}, Layers::UI);
  Shape<BoxCollider>("ignored", {0, 0, 1}, 2);  // "Ignore Raycast"
  const Ray ray{{0, 0, 0}, {0, 0, 1}};
  struct Case {
    float maxDistance;
    int mask;
    const char* hit;  // null: none
    float distance;
  };
  // The shapes reach 0.5 towards the origin, so their near sides lie at 0.5, 1.5, 4.5 and 9.5. The
  // default mask passes over the nearest, on layer 2. A limit of 4 stops short of 4.5, and one of
  // 9.6 reaches both Default shapes but still reports the nearer.
  const std::vector<Case> cases = {
      {Physics::kInfinity, Physics::kDefaultRaycastLayers, "ui", 1.5f},
      {Physics::kInfinity, 1 << Layers::Default, "near", 4.5f},
      {Physics::kInfinity, Physics::kAllLayers, "ignored", 0.5f},
      {4.0f, 1 << Layers::Default, nullptr, 0},
      {9.6f, 1 << Layers::Default, "near", 4.5f},
      {Physics::kInfinity, 1 << Layers::UI, "ui", 1.5f},
      {Physics::kInfinity, 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "max " << c.maxDistance << " mask " << c.mask);
    RaycastHit hit;
    bool found = Physics::Raycast(ray, hit, c.maxDistance, c.mask);
    // An unexpected miss ends the test here, before hit.sceneObject() is read.
    ASSERT_EQ(found, c.hit != nullptr);
    if (!found) continue;
    EXPECT_EQ(hit.sceneObject()->GetName(), c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
  }
  auto all = Physics::RaycastAll(ray, Physics::kInfinity, 1 << Layers::Default);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].sceneObject()->GetName(), "far");
  EXPECT_NEAR(all[1].distance, 9.5f, 1e-4f);
}

TEST_F(PhysicsTest, ShapesFollowScaleAndRotationAndRaysFromInsideMissThem) {
  auto* box = Shape<BoxCollider>("box", {0, 0, 10});
  box->transform()->SetLocalScale({4, 1, 1});
  box->transform()->SetLocalEulerAngles({0, 90, 0});  // its long side now along z
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, hit));
  // Turned, the side of 4 reaches 2 each way along z, so the ray meets it at 10 - 2 = 8.
  EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 8.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  EXPECT_FALSE(Physics::Raycast({{0, 0, 10}, {0, 0, 1}}, hit));  // starts inside

  auto* ball = Shape<SphereCollider>("ball", {5, 0, 0});
  ball->transform()->SetLocalScale({1, 3, 1});                 // radius 0.5 scaled by the largest axis
  ASSERT_TRUE(Physics::Raycast({{0, 0, 0}, {2, 0, 0}}, hit));  // any direction length
  EXPECT_EQ(hit.sceneObject()->GetName(), "ball");
  // The radius is 0.5 x 3 = 1.5, so 5 - 1.5 = 3.5 in world units; counted in direction lengths of
  // 2 it would be 1.75.
  EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);
  EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, 0}}, hit));  // no direction
  ball->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {1, 0, 0}}, hit));
}

TEST(Plane, RaysMeetThePlaneAheadBehindOrNever) {
  Plane ground({0, 0, -1}, {0, 0, 0});
  struct Case {
    Ray ray;
    bool meets;
    float enter;
  };
  // The second ray gains 1 / sqrt(2) of depth per unit, so a depth of 10 takes about 14.14.
  const std::vector<Case> cases = {
      {{{0, 0, -10}, {0, 0, 1}}, true, 10},
      {{{1, 2, -10}, glm::normalize(glm::vec3(0, 1, 1))}, true, 10 * std::sqrt(2.0f)},
      {{{0, 0, -10}, {0, 0, -1}}, false, -10},  // behind
      {{{0, 0, -10}, {1, 0, 0}}, false, 0},     // parallel
  };
  for (const Case& c : cases) {
    // A value no case expects, so a match proves that enter is written even when the answer is
    // false.
    float enter = -99;
    EXPECT_EQ(ground.Raycast(c.ray, enter), c.meets);
    EXPECT_NEAR(enter, c.enter, 1e-4f);
  }
  // Positive on the side the normal points to, here negative z.
  EXPECT_NEAR(ground.GetDistanceToPoint({0, 0, -3}), 3.0f, 1e-6f);
}

struct Clicky : Component, IMouseHandler {
  COVE_TYPE_NAME(Clicky)
  std::vector<std::string>* log = nullptr;
  bool throwOnDown = false;
  void OnMouseEnter() override { log->push_back("enter"); }
  void OnMouseExit() override { log->push_back("exit"); }
  void OnMouseDown() override {
    // Logged before the throw, so the message shows even when the handler fails.
    log->push_back("down");
    if (throwOnDown) throw std::runtime_error("broken handler");
  }
  void OnMouseDrag() override { log->push_back("drag"); }
  void OnMouseUp() override { log->push_back("up"); }
  void OnMouseUpAsButton() override { log->push_back("button"); }
};

TEST_F(PhysicsTest, MouseMessagesGoToTheColliderUnderThePointer) {
  SceneObject* camObj = engine.scene().Create("cam");
  auto* cam = camObj->AddComponent<Camera>();
  cam->orthographic = true;
  camObj->transform()->SetPosition({0, 0, -10});
  std::vector<std::string> log;
  auto* box = Shape<BoxCollider>("box", {0, 0, 0});
  auto* clicky = box->sceneObject()->AddComponent<Clicky>();
  clicky->log = &log;
  // Every press throws, yet the drags, the release and the second press must still arrive.
  clicky->throwOnDown = true;
  glm::vec2 centre = Camera::ScreenSize() * 0.5f;
  auto frame = [&] { engine.Step(1.0f / 60); };

  Input::ReportPointer(PointerPhase::Move, centre);
  frame();
  Input::ReportPointer(PointerPhase::Down, centre);
  frame();
  frame();
  Input::ReportPointer(PointerPhase::Up, centre);
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"enter", "down", "drag", "drag", "up", "button"}));

  log.clear();  // released elsewhere: up, but not as a button
  // No second enter is expected, as the pointer has not left the box.
  Input::ReportPointer(PointerPhase::Down, centre);
  frame();
  Input::ReportPointer(PointerPhase::Move, {1, 1});
  // Move and release fall in one frame, and the exit is expected before the up.
  Input::ReportPointer(PointerPhase::Up, {1, 1});
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"down", "drag", "exit", "up"}));
  EXPECT_EQ(MouseEvents::Hovered(), nullptr);
}

}  // namespace
