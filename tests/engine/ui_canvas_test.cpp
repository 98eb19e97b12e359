// Canvases and their scaler, cameras' screen <-> world conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"

using namespace engine;

namespace {

// The size goes in through the options, so a canvas finds it as soon as it is created. The resize
// test changes the platform's fields later instead.
EngineOptions Screen(int w, int h) {
  EngineOptions o;
  o.platform.screenWidth = w;
  o.platform.screenHeight = h;
  return o;
}

TEST(CanvasScalerTest, ScaleFactorByModeAndMatch) {
  // Expected factors compare the screen with the 1080 x 2160 reference. 540 x 2340 gives 0.5 by
  // width and about 1.083 by height; 2160 x 1080 gives 2 by width and 0.5 by height. The mode and
  // match then choose between the two ratios or blend them.
  struct Case {
    const char* what;
    ScaleMode mode;
    ScreenMatchMode match;
    float weight;
    glm::vec2 screen;
    float expected;
  };
  // This comes to 1, whereas the arithmetic mean of 2 and 0.5 would be 1.25, so the row tells the
  // two ways of blending apart.
  const float geometric = std::sqrt(2.0f * 0.5f);  // width x2, height x0.5, matched halfway
  const Case cases[] = {
      {"constant pixels", ScaleMode::ConstantPixelSize, ScreenMatchMode::MatchWidthOrHeight, 0, {2160, 4320}, 1},
      {"match width", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, {540, 2340}, 0.5f},
      {"match height",
       ScaleMode::ScaleWithScreenSize,
       ScreenMatchMode::MatchWidthOrHeight,
       1,
       {540, 2340},
       2340.0f / 2160},
      {"halfway is the geometric mean",
       ScaleMode::ScaleWithScreenSize,
       ScreenMatchMode::MatchWidthOrHeight,
       0.5f,
       {2160, 1080},
       geometric},
      {"expand takes the smaller", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0, {2160, 1080}, 0.5f},
      {"shrink takes the larger", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Shrink, 0, {2160, 1080}, 2},
  };
  Engine engine;
  auto* scaler = engine.scene().Create("c", std::make_unique<RectTransform>())->AddComponent<CanvasScaler>();
  scaler->SetReferenceResolution({1080, 2160});
  // One scaler serves all the rows, so each row sets the mode, match and weight again and nothing
  // carries over. The screen size is passed in as an argument, so the engine's own screen does not
  // matter here.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scaler->SetUiScaleMode(c.mode);
    scaler->SetScreenMatchMode(c.match);
    scaler->SetMatchWidthOrHeight(c.weight);
    EXPECT_NEAR(scaler->ComputeScaleFactor(c.screen, 96), c.expected, 1e-4f);
  }
}

TEST(CanvasTest, ScaledOverlayCanvasCoversTheScreen) {
  Engine engine(Screen(540, 1170));
  SceneObject* o = engine.scene().Create("Canvas", std::make_unique<RectTransform>());
  auto* canvas = o->AddComponent<Canvas>();
  auto* scaler = o->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({1080, 2160});
  auto* rt = canvas->rectTransform();
  // 540 / 1080 = 0.5. No frame has been stepped, so the scaler's settings must already have
  // reached the canvas by the time it is read.
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
  // The canvas is measured in its own units, screen pixels divided by the factor: 1170 / 0.5 =
  // 2340. Scaled by 0.5 again it covers the 540 x 1170 screen below.
  EXPECT_EQ(rt->sizeDelta(), glm::vec2(1080, 2340));  // width matched, height follows the screen
  Rect world = rt->worldRect();                       // overlay: world units are screen pixels
  EXPECT_NEAR(world.x, 0, 1e-3f);
  EXPECT_NEAR(world.y, 0, 1e-3f);
  EXPECT_NEAR(world.width, 540, 1e-3f);
  EXPECT_NEAR(world.height, 1170, 1e-3f);
}

TEST(CanvasTest, LayoutStageFollowsAScreenResize) {
  Engine engine(Screen(1080, 2160));
  SceneObject* o = engine.scene().Create("Canvas", std::make_unique<RectTransform>());
  auto* canvas = o->AddComponent<Canvas>();
  auto* rt = canvas->rectTransform();
  EXPECT_EQ(rt->sizeDelta(), glm::vec2(1080, 2160));
  engine.platform().screenWidth = 2160;
  engine.platform().screenHeight = 1080;
  // Writing the platform's fields tells the canvas nothing by itself; the new size is taken up
  // during the step. There is no scaler here, so the size equals the pixels.
  engine.Step(1.0f / 60);
  EXPECT_EQ(rt->sizeDelta(), glm::vec2(2160, 1080));
}

TEST(CanvasTest, CameraCanvasFillsTheCamerasView) {
  Engine engine(Screen(1280, 720));
  for (bool ortho : {true, false}) {
    SCOPED_TRACE(ortho ? "orthographic" : "perspective");
    SceneObject* camObj = engine.scene().Create("cam");
    // A position off the origin makes the test fail if the canvas is not placed relative to its
    // camera.
    camObj->transform()->SetPosition({3, -2, -10});
    auto* cam = camObj->AddComponent<Camera>();
    cam->orthographic = ortho;
    SceneObject* o = engine.scene().Create("Canvas", std::make_unique<RectTransform>());
    auto* canvas = o->AddComponent<Canvas>();
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetPlaneDistance(50);
    canvas->SetWorldCamera(cam);
    // Corner 0 is the lower left and corner 2 the upper right, so these two are enough to fix the
    // whole rectangle.
    auto corners = canvas->rectTransform()->GetWorldCorners();
    glm::vec3 ll = cam->WorldToScreenPoint(corners[0]);
    glm::vec3 ur = cam->WorldToScreenPoint(corners[2]);
    EXPECT_NEAR(ll.x, 0, 0.01f);
    EXPECT_NEAR(ll.y, 0, 0.01f);
    EXPECT_NEAR(ur.x, 1280, 0.01f);
    EXPECT_NEAR(ur.y, 720, 0.01f);
    // The z of a screen point is its depth in front of the camera, which has to equal the plane
    // distance.
    EXPECT_NEAR(ll.z, 50, 1e-3f);
    EXPECT_EQ(canvas->eventCamera(), cam);
    // Both projections run in the same engine, so each round clears up after itself. The canvas
    // goes first because it refers to the camera.
    engine.DestroyImmediate(o);
    engine.DestroyImmediate(camObj);
  }
}

TEST(CameraTest, ScreenAndWorldPointsRoundTrip) {
  Engine engine(Screen(800, 600));
  SceneObject* camObj = engine.scene().Create("cam");
  camObj->transform()->SetPosition({1, 2, -5});
  camObj->transform()->SetEulerAngles({10, 30, 0});
  auto* cam = camObj->AddComponent<Camera>();
  for (bool ortho : {true, false}) {
    SCOPED_TRACE(ortho ? "orthographic" : "perspective");
    cam->orthographic = ortho;
    // The z of each point is a depth in front of the camera and has to be above zero: in
    // perspective, depth 0 would collapse the whole screen into one point. The samples take in a
    // corner, the centre and an uneven point on the right edge.
    for (glm::vec3 s : {glm::vec3(0, 0, 1), glm::vec3(400, 300, 10), glm::vec3(800, 17, 3.5f)}) {
      glm::vec3 world = cam->ScreenToWorldPoint(s);
      glm::vec3 back = cam->WorldToScreenPoint(world);
      EXPECT_NEAR(back.x, s.x, 1e-2f);
      EXPECT_NEAR(back.y, s.y, 1e-2f);
      EXPECT_NEAR(back.z, s.z, 1e-3f);
    }
    // The centre of the screen lies straight ahead; a ray from it runs along forward.
    Ray ray = cam->ScreenPointToRay({400, 300, 0});
    glm::vec3 f = camObj->transform()->forward();
    // The dot product of two unit vectors is 1 when they point the same way.
    EXPECT_NEAR(glm::dot(ray.direction, f), 1.0f, 1e-4f);
  }
  // The loop ended in perspective, so the projection is switched back first.
  cam->orthographic = true;
  cam->orthographicSize = 3;
  // Half the view height is 3 units: one unit up from the centre is 100 pixels up.
  glm::vec3 up = camObj->transform()->position() + camObj->transform()->forward() * 4.0f + camObj->transform()->up();
  // The centre is at y 300, and 100 pixels more make 400. The 4 units forward put the point in
  // front of the camera; in an orthographic view they do not change its height on screen.
  EXPECT_NEAR(cam->WorldToScreenPoint(up).y, 400, 1e-2f);
}

}  // namespace
