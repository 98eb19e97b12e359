// The design-resolution matrix, immediate-mode drawing through it, and KvUtil's geometric
// helpers as the scripts reach them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/immediate_gui.h"
#include "engine/render/screen_capture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "lua/binder.h"
#include "lua/state.h"
#include "shell/shell.h"
#include "support/lua_text.h"
#include "ui/kv_util_objects.h"
#include "ui/kv_util_slots.h"
#include "ui/screen_scale_util.h"

using namespace engine;
using testing_support::GlobalText;

namespace {

// Only the screen size is set and the other options keep their defaults. Tests pass the result to
// their own Engine, so the size under test comes from these two numbers.
EngineOptions Screen(int w, int h) {
  EngineOptions o;
  o.platform.screenWidth = w;
  o.platform.screenHeight = h;
  return o;
}

// glm stores matrices by column, so the fourth column, m[3], holds the translation.
glm::vec3 Translation(const glm::mat4& m) { return glm::vec3(m[3]); }

// The scale is either a ratio of screen to design size or 1, and the offset is then (screen -
// design * rate) / 2 on each axis, which centres the scaled area. None is the exception and leaves
// the matrix without an offset.
TEST(ScreenScaleUtil, FitAndFullScaleTheDesignAreaOntoTheScreen) {
  // For 1600x1200 and a design of 800x480 the ratios are 2.0 across and 2.5 down. Fit takes the
  // smaller, leaving (1200 - 480 * 2) / 2 = 120 above. Full takes the larger and overhangs the
  // sides by (1600 - 800 * 2.5) / 2 = -200. A zero or negative size on either side must give rate
  // 1 instead of a division by zero or a mirrored picture, while the centring still runs: (-5 -
  // 800) / 2 = -402.5.
  struct Case {
    int w, h;
    glm::vec2 design;
    ScreenScaleType type;
    float rate;
    glm::vec3 translation;
  } cases[] = {
      {1600, 1200, {800, 480}, ScreenScaleType::Fit, 2.0f, {0, 120, 0}},
      {1600, 1200, {800, 480}, ScreenScaleType::Full, 2.5f, {-200, 0, 0}},
      {1600, 1200, {800, 480}, ScreenScaleType::Center, 1.0f, {400, 360, 0}},
      {1600, 1200, {800, 480}, ScreenScaleType::None, 1.0f, {0, 0, 0}},
      {800, 1600, {800, 480}, ScreenScaleType::Fit, 1.0f, {0, 560, 0}},  // a portrait screen: narrower
      {0, 0, {800, 480}, ScreenScaleType::Fit, 1.0f, {-400, -240, 0}},   // no screen: unscaled, finite
      {1600, 1200, {0, 0}, ScreenScaleType::Full, 1.0f, {800, 600, 0}},  // no design size
      {-5, 1200, {800, 480}, ScreenScaleType::Fit, 1.0f, {-402.5f, 360, 0}},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh Engine, because the matrix is worked out from the current screen size
    // and not from an argument.
    Engine e(Screen(c.w, c.h));
    float rate = 0;
    glm::mat4 m = ScreenScaleUtil::GetScreenScaleMatrix(c.design, c.type, rate);
    EXPECT_FLOAT_EQ(rate, c.rate) << c.w << "x" << c.h << " type " << static_cast<int>(c.type);
    EXPECT_EQ(Translation(m), c.translation) << c.w << "x" << c.h << " type " << static_cast<int>(c.type);
    EXPECT_FLOAT_EQ(m[0][0], c.rate);
    // Only x and y are scaled. Depth keeps its factor of 1 whatever the rate.
    EXPECT_FLOAT_EQ(m[2][2], 1.0f);
  }
}

// The first half checks that a setter alone refreshes the stored rate. The second half checks that
// begin and end save and restore the GUI matrix exactly once.
TEST(ScreenScaleUtil, SettersRecomputeAndBeginDoesNotNest) {
  Engine e(Screen(1600, 1200));
  ScreenScaleUtil::SetScreenSize({800, 480});
  ScreenScaleUtil::SetScaleType(ScreenScaleType::Full);
  ScreenScaleUtil::Update();
  EXPECT_FLOAT_EQ(ScreenScaleUtil::ScaleRate(), 2.5f);
  // No Update() follows this call, so the new rate of 2.0 can only come from the setter itself.
  ScreenScaleUtil::SetScaleType(ScreenScaleType::Fit);
  EXPECT_FLOAT_EQ(ScreenScaleUtil::ScaleRate(), 2.0f);

  // A base other than identity shows that the scale is combined with the matrix already in place,
  // and that the end call brings that matrix back instead of resetting to identity.
  const glm::mat4 base = glm::translate(glm::mat4(1.0f), glm::vec3(3, 4, 0));
  ImmediateGui::SetMatrix(base);
  ScreenScaleUtil::BeginScreenScale();
  const glm::mat4 scaled = ImmediateGui::matrix();
  // The order matters: a point is scaled from design space first and then moved by the base
  // matrix. The reverse product would scale the (3, 4) offset too.
  EXPECT_EQ(scaled, base * ScreenScaleUtil::ScaleMatrix());
  ScreenScaleUtil::BeginScreenScale(ScreenScaleType::Full);  // nested: nothing
  EXPECT_EQ(ImmediateGui::matrix(), scaled);
  ScreenScaleUtil::EndScreenScale();
  EXPECT_EQ(ImmediateGui::matrix(), base);
  ScreenScaleUtil::EndScreenScale();  // nothing left to restore
  EXPECT_EQ(ImmediateGui::matrix(), base);
  // The GUI matrix is static state that outlives this test, so it is put back to identity for
  // whichever test runs next.
  ImmediateGui::SetMatrix(glm::mat4(1.0f));
}

// The box is queued between two steps and then looked for in the pixels of the finished frame. A
// blue camera background and a red box make the two easy to tell apart by channel.
TEST(ImmediateGui, BoxesDrawOnTopOfTheFrameThroughTheMatrix) {
  Engine e(Screen(160, 120));
  SceneObject* camObj = e.scene().Create("cam");
  auto* cam = camObj->AddComponent<Camera>();
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = {0, 0, 1, 1};
  e.Step(1.0f / 60);
  ImmediateGui::SetMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(2, 2, 1)));
  ImmediateGui::DrawBox(Rect(10, 10, 20, 10), {1, 0, 0, 1});  // (20, 20)-(60, 40) on the screen
  // A box is queued as two triangles and stays pending until the next step draws it.
  EXPECT_EQ(ImmediateGui::pendingTriangles(), 2u);
  e.Step(1.0f / 60);
  EXPECT_EQ(ImmediateGui::pendingTriangles(), 0u) << "drawn once, then forgotten";
  // The last finished frame, read each time (headless, a frame is put down when it is read).
  auto at = [](int x, int y) {
    // Pixels are stored row by row with four bytes each, so the index is (y * width + x) * 4, and
    // offsets 0 and 2 from there are red and blue. The buffer is fetched on every call, so the
    // same lambda sees the new frame after a later step.
    const FrameBuffer& fb = ScreenFrameBuffer();
    return &fb.rgba[(static_cast<size_t>(y) * fb.width + x) * 4];
  };
  // The point (40, 30) lies outside the unscaled box, which spans x 10 to 30 and y 10 to 20, so
  // red here proves that the matrix was applied.
  EXPECT_EQ(at(40, 30)[0], 255);
  EXPECT_EQ(at(40, 30)[2], 0);
  EXPECT_EQ(at(70, 30)[2], 255) << "outside the box: the camera's background";
  EXPECT_EQ(at(15, 30)[2], 255);
  e.Step(1.0f / 60);
  EXPECT_EQ(at(40, 30)[2], 255) << "not asked again: not drawn again";
  ImmediateGui::SetMatrix(glm::mat4(1.0f));
}

// The curve is quadratic, with weights 0.25, 0.5 and 0.25 at the middle, which gives (4, 4, 1) for
// these points. A delta beyond either end lands exactly on that end. NaN has to give the start; it
// needs its own case because every ordered comparison with NaN is false.
TEST(KvUtilGeometry, BezierClampsDelta) {
  const glm::vec3 s(0, 0, 0), c(4, 8, 0), e(8, 0, 4);
  struct Case {
    float delta;
    glm::vec3 expected;
  } cases[] = {{1.5f, e}, {1.0f, e}, {-1.0f, s}, {0.0f, s}, {0.5f, 0.25f * s + 0.5f * c + 0.25f * e}, {NAN, s}};
  for (const Case& k : cases) EXPECT_EQ(KvUtil::Bezier(s, c, e, k.delta), k.expected) << k.delta;
}

// One script calls the helpers in sequence on a small tree, parent/child/leaf, and the checks
// after it read the results back from C++. The steps build on each other, so their order matters.
TEST(KvUtilGeometry, ScriptsReachTheHelpers) {
  Engine e(Screen(1080, 2160));
  // Declared after the engine, so the Lua state is destroyed first, while the scene objects it was
  // given still exist.
  lua::State lua;
  shell::BindAll(lua);
  SceneObject* parent = e.scene().Create("parent", std::make_unique<RectTransform>());
  SceneObject* child = e.scene().Create("child", parent->transform());
  e.scene().Create("leaf", child->transform());
  SceneObject* gui = e.scene().Create("GUICamera");
  // The camera is found through this tag, and the last part of the script relies on it to fill the
  // empty guiCamera slot.
  gui->SetTag("GuiCamera");
  gui->AddComponent<Camera>();
  lua::Push(lua.L(), parent);
  lua_setglobal(lua.L(), "parent");
  // Calls with a missing child or a nil target have no assert of their own: they must simply not
  // raise, since an error would fail the whole chunk. The Bezier middle is 0.5 * (2, 2) + 0.25 *
  // (4, 0) = (2, 1), and a delta of 2 is clamped to 1, so the parent ends at x = 4. Grid cell (4,
  // 5) with cells of 2 by 3 sits at (8, 15).
  ASSERT_TRUE(lua.DoString(R"(
    local b = KvUtil.Bezier(Vector3.New(0, 0, 0), Vector3.New(2, 2, 0), Vector3.New(4, 0, 0), 0.5)
    assert(b.x == 2 and b.y == 1, "bezier")
    KvUtil.SetBezier(Vector3.New(0, 0, 0), Vector3.New(2, 2, 0), Vector3.New(4, 0, 0), 2, parent)
    assert(parent.transform.position.x == 4, "set bezier")
    KvUtil.u_SetChildPos(parent, "child/leaf", 7, 8, 9)
    assert(parent.transform:Find("child/leaf").position.z == 9, "child by path")
    KvUtil.u_SetChildPos(parent, "nobody", 1, 1, 1)
    KvUtil.u_SetSizeDelta(parent.transform, 30, 40)
    local r = KvUtil.GetTransRect(parent.transform)
    assert(r.x == 30 and r.y == 40, "rect size")
    KvUtil.SafeSetPos(nil, 1, 2, 3)
    KvUtil.u_SetPosTran(parent.transform:Find("child"), parent.transform:Find("child/leaf"))
    KvUtil.AddCanvasGroupComment(parent.transform, false)
    local tex = KvUtil.GetTexture2D(64, 32)
    assert(tex.width == 64 and tex.height == 32, "texture")
    local sp = KvUtil.Texture2Sprite(tex, 32, 32)
    assert(sp.rect.z == 32 and sp.pivot.x == 16, "sprite")
    assert(not pcall(KvUtil.Texture2Sprite, tex, 128, 32), "outside the texture")
    assert(not pcall(KvUtil.GetTexture2D, 0, 10) and not pcall(KvUtil.GetTexture2D, 100000, 10), "sizes")
    local grid = parent:AddComponent("Grid")
    grid.cellSize = Vector3.New(2, 3, 0)
    local cell = KvUtil.Vector3IntMapPos(grid, 4, 5)
    assert(cell.x == 8 and cell.y == 15 and cell.z == 0, "cell")
    assert(KvUtil.guiCamera == nil, "filled on first use only")
    local p = KvUtil.ScreenPointToLocalPointInRectangle(parent.transform, Vector2.New(0, 0))
    assert(KvUtil.guiCamera ~= nil, "filled")
    KvUtil.guiCamera = nil
  )"));
  // The script placed the leaf at (7, 8, 9) and then moved the child to the leaf's position, hence
  // 7.
  EXPECT_EQ(child->transform()->position().x, 7.0f);
  auto* group = parent->GetComponent<CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->alpha, 0.0f);
  // Both flags must be off. A hidden group that still took input would fail here.
  EXPECT_FALSE(group->interactable || group->blocksRaycasts);
  EXPECT_EQ(KvUtil::canvasCamera.Get(), gui->GetComponent<Camera>()) << "the shared slot took the UI camera";
  // The slot is static and would otherwise carry a camera of this test's engine into the next
  // test.
  KvUtil::canvasCamera = nullptr;
}

// Every camera stands at the same place, so a point goes to the screen and back onto a canvas
// unchanged: each conversion gives the point relative to the canvas it picks (by tag or slot).
TEST(KvUtilGeometry, ScriptsMapWorldPointsIntoTheirCanvases) {
  Engine e(Screen(800, 600));
  lua::State lua;
  shell::BindAll(lua);
  // The cameras differ only in name and tag. All stand at z = -10, ten units in front of canvases
  // that lie at z = 0.
  auto camera = [&](const char* name) {
    SceneObject* o = e.scene().Create(name);
    o->transform()->SetPosition({0, 0, -10});
    o->AddComponent<Camera>();
    return o;
  };
  camera("GUICamera")->SetTag("GuiCamera");
  camera("FightCam");
  camera("MainCam");
  // The name doubles as the tag by which the helpers look a canvas up. World space lets each
  // canvas stand at its own position, and those different positions reveal which canvas a helper
  // picked.
  auto canvas = [&](const char* name, glm::vec3 at) {
    SceneObject* o = e.scene().Create(name, std::make_unique<RectTransform>());
    o->SetTag(name);
    o->AddComponent<Canvas>()->SetRenderMode(RenderMode::WorldSpace);
    static_cast<RectTransform*>(o->transform())->SetSizeDelta({10, 10});
    o->transform()->SetPosition(at);
    return o;
  };
  SceneObject* ui = canvas("Canvas", {0, 0, 0});
  canvas("Respawn", {1, 0, 0});
  canvas("BattleCanvas", {0, 2, 0});
  SceneObject* hero = e.scene().Create("Hero");
  // With the hero at (2, 1), the canvas at (1, 0) gives (1, 1) and the one at (0, 2) gives (2,
  // -1).
  hero->transform()->SetPosition({2, 1, 0});
  // The child root sits half a unit above the hero, at (2, 1.5) in the world. Drop_WorldToUIPoint
  // measures from this child, and gives (0, 0) for an object without one.
  e.scene()
      .Create("root", std::make_unique<Transform>(), hero->transform())
      ->transform()
      ->SetLocalPosition({0, 0.5f, 0});
  // SetPosition works in world space, but the parent canvas is at the origin, so (3, -1) is also
  // the local position. Measured from the canvas at (1, 0) it becomes (2, -1).
  e.scene().Create("From", std::make_unique<RectTransform>(), ui->transform())->transform()->SetPosition({3, -1, 0});
  e.scene().Create("Moved", std::make_unique<RectTransform>(), ui->transform());
  ASSERT_TRUE(lua.DoString(R"(
    local function near(v, x, y, what)
      assert(math.abs(v.x - x) < 1e-3 and math.abs(v.y - y) < 1e-3, what .. ": " .. v.x .. ", " .. v.y)
    end
    KvUtil.FightCam = SceneObject.Find("FightCam"):GetComponent("Camera")
    KvUtil.MainFightCam = SceneObject.Find("MainCam"):GetComponent("Camera")
    local hero = SceneObject.Find("Hero").transform
    local s = KvUtil.WorldToScreenPoint(Vector3.New(0, 0, 0))
    near(s, 400, 300, "screen centre")
    assert(s.z == 0)
    near(KvUtil.WorldToUIPoint(hero), 1, 1, "in the canvas tagged Respawn")
    near(KvUtil.Main_WorldToUIPoint(hero), 2, -1, "in the canvas tagged BattleCanvas")
    near(KvUtil.Drop_WorldToUIPoint(hero), 2, 1.5, "its child root, in the UI canvas")
    near(KvUtil.Drop_WorldToUIPoint(SceneObject.Find("FightCam").transform), 0, 0, "no child root")
    local from = SceneObject.Find("Canvas/From").transform
    near(KvUtil.CalPositionAt(from, nil), 3, -1, "in the UI canvas")
    near(KvUtil.CalPositionAt(from, SceneObject.Find("Respawn").transform), 2, -1, "in the given rectangle")
    local moved = SceneObject.Find("Canvas/Moved").transform
    KvUtil.GMD_SetBtnPoint(from, moved, SceneObject.Find("FightCam").transform)
    near(moved.localPosition, 3, -1, "moved over the target")
  )"));
  // These slots are static and outlive the engine whose objects they point to.
  // ScriptsReachTheHelpers also expects guiCamera to be empty when it starts, so each one is
  // cleared.
  KvUtil::FightCam = nullptr;
  KvUtil::MainFightCam = nullptr;
  KvUtil::canvasCamera = nullptr;
  KvUtil::curCanvas = nullptr;
  KvUtil::uiCanvasRect = nullptr;
  KvUtil::mainFightCanvas = nullptr;
  KvUtil::guiCamera = nullptr;
}

}  // namespace
