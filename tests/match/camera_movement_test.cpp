// The match cameras, movers and KvUtil's camera group, driven from Lua on the virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/object_template.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "lua/binder.h"
#include "lua/state.h"
#include "match/curve_follow.h"
#include "match/curve_move.h"
#include "match/distance_based_fov.h"
#include "match/kv_util_camera.h"
#include "match/localmove.h"
#include "match/look_at_camera.h"
#include "match/match_camera_components.h"
#include "match/mouse_move_and_scale.h"
#include "shell/shell.h"
#include "ui/kv_input_mgr.h"
#include "ui/kv_util_drop.h"

using namespace engine;
using namespace Tessel;

namespace {

// Two players on a stage, the match camera following them, a raw image on a canvas.
const char* kMatch = R"({
  "name": "Match",
  "children": [
    { "name": "Stage",
      "components": [ { "type": "TranslationUtility", "duration": 0.5, "distance": 2,
                        "curve": { "preset": "linear" } } ],
      "children": [
        { "name": "A", "transform": { "position": [-1, 0, 0] },
          "components": [ { "type": "CurveMove", "HeroType": 1, "move_curves": [
              { "preset": "linear" }, { "preset": "easeInOut" },
              { "keys": [[0, 0, 4, 4], [0.5, 1, 0, 0], [1, 0, -4, -4]] }, { "preset": "linear" } ] } ] },
        { "name": "B", "transform": { "position": [1, 0, 0] },
          "components": [ { "type": "CurveMove", "HeroType": 2, "move_curves": [ { "preset": "linear" } ] } ] } ] },
    { "name": "FightCam", "transform": { "position": [4, -1.5, -30] },
      "components": [ { "type": "Camera", "fieldOfView": 40 },
                      { "type": "Animator", "layers": [ { "states": [ { "name": "shake" } ] } ] },
                      { "type": "CurveFollow", "targetA": "Stage/A", "targetB": "Stage/B" },
                      { "type": "DistanceBasedFOV", "objectA": "Stage/A", "objectB": "Stage/B",
                        "curve": { "preset": "linear" } } ] },
    { "name": "MainCam", "components": [ { "type": "Camera" } ] },
    { "name": "Panel", "transform": { "type": "RectTransform" }, "components": [ { "type": "Canvas" } ],
      "children": [ { "name": "Raw", "transform": { "type": "RectTransform", "sizeDelta": [640, 360], "scale": [1.5, 1.5, 1] },
                      "components": [ { "type": "RawImage" } ] } ] }
  ]
})";

// Holds one instance of kMatch that both sides work on: scripts through the globals set in SetUp,
// C++ through Find. Members are destroyed in reverse order, so the Lua state goes before the
// engine whose objects its globals refer to.
class MatchCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The template names these component types, CurveMove and DistanceBasedFOV among them, so they
    // are registered before it is parsed and instantiated.
    RegisterMatchCameraComponents();
    std::string error;
    tmpl_ = ObjectTemplate::Parse(kMatch, "Match", &error);
    ASSERT_TRUE(tmpl_) << error;
    root_ = tmpl_->Instantiate();
    // The bindings come before the push, because the script below calls Find and GetComponent on
    // the pushed transform.
    shell::BindAll(state_);
    lua::Push(state_.L(), root_->transform());
    lua_setglobal(state_.L(), "match");
    // These are globals, not locals, because each later Lua() call is a chunk of its own.
    // InitFight fills the KvUtil slots that the other tests reach the follower and the field of
    // view through.
    ASSERT_TRUE(Lua(R"(
      stage = match:Find("Stage")
      a = match:Find("Stage/A").sceneObject:GetComponent("CurveMove")
      b = match:Find("Stage/B").sceneObject:GetComponent("CurveMove")
      camTran = match:Find("FightCam")
      follow = camTran.sceneObject:GetComponent("CurveFollow")
      fov = camTran.sceneObject:GetComponent("DistanceBasedFOV")
      KvUtil.InitFight(stage, camTran)
    )"));
    engine_.Step(kDt);  // the first frame: the components start
  }

  // False when the code doesn't compile or raises, so a failed assert inside a script fails the
  // surrounding ASSERT_TRUE.
  bool Lua(const char* code) { return state_.DoString(code); }
  // Paths start below the match root, as in "Stage/A". The callers use the result unchecked, so
  // the path must exist.
  Transform* Find(const char* path) { return root_->transform()->Find(path); }
  // Local to the parent: for a player, a shift of the stage doesn't show here.
  float X(const char* path) { return Find(path)->localPosition().x; }
  Camera* FightCam() { return Find("FightCam")->sceneObject()->GetComponent<Camera>(); }

  static constexpr float kDt = 0.125f;  // exact in binary: the steps add up without error
  Engine engine_;
  lua::State state_;
  std::shared_ptr<ObjectTemplate> tmpl_;
  SceneObject* root_ = nullptr;
};

TEST_F(MatchCameraTest, MovesGoTowardsEachPlayersSideAlongTheCurve) {
  struct Case {
    const char* call;
    int frames;
    float ax, bx;  // after the frames
  };
  // HeroType sets the direction: the same StartMove(0, 2, ...) takes A (type 1) from -1 to 1 and B
  // (type 2) from 1 to -1. StartMoveToTarget takes an end position, not a distance: two frames are
  // 0.25 s of 0.5 s, and halfway from -1 to 3 is 1. Twenty frames are 2.5 s, which shows that a
  // finished 1 s move stays on its target.
  const Case cases[] = {
      // Time 0 takes 0.01 s: the next frame is already at the target.
      {"a:StartMove(0, 2, 0) b:StartMove(0, 2, 0)", 1, 1, -1},
      // Half of a 1 s linear move.
      {"a:StartMove(0, 2, 1) b:StartMove(0, 2, 1)", 4, 0, 0},
      {"a:StartMove(0, 2, 1) b:StartMove(0, 2, 1)", 20, 1, -1},
      {"a:StartMoveToTarget(1, 3, 0.5) b:StartMoveToTarget(0, -3, 0.5)", 2, 1, -1},
      // An index past the curves starts nothing.
      {"a:StartMove(7, 2, 1) b:StartMove(-1, 2, 1)", 4, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Every case starts from the template's places, since the case before has moved both players.
    Find("Stage/A")->SetLocalPosition({-1, 0, 0});
    Find("Stage/B")->SetLocalPosition({1, 0, 0});
    ASSERT_TRUE(Lua(c.call));
    engine_.StepFrames(c.frames, kDt);
    EXPECT_NEAR(X("Stage/A"), c.ax, 1e-5f);
    EXPECT_NEAR(X("Stage/B"), c.bx, 1e-5f);
    // Stops what still runs, so that it can't go on into the next case. EndMove may put a player
    // on its target, which the reset at the top of the loop undoes.
    ASSERT_TRUE(Lua("a:EndMove() b:EndMove()"));
  }
}

TEST_F(MatchCameraTest, AJumpArcsAndEndsOnItsTarget) {
  // Curve 0, target x 3, height 2, 1 second. From x = -1 the halfway point is 1.
  ASSERT_TRUE(Lua("a:StartJumpToTarget(0, 3, 2, 1)"));
  engine_.StepFrames(4, kDt);  // halfway: x halfway along entry 3, y at the top of entry 2
  EXPECT_NEAR(X("Stage/A"), 1, 1e-5f);
  EXPECT_NEAR(Find("Stage/A")->localPosition().y, 2, 1e-5f);
  // At 0.75 s the height curve is midway between its key (0.5, 1) with slope 0 and its key (1, 0)
  // with slope -4. The cubic there gives 0.5 + 0.25 = 0.75, and 0.75 of the height 2 is 1.5.
  engine_.StepFrames(2, kDt);
  EXPECT_NEAR(Find("Stage/A")->localPosition().y, 1.5f, 1e-5f);
  // A move started before EndMove still runs as the jump (from (2, 1.5) towards the old
  // jump points), and ends on the move's target.
  ASSERT_TRUE(Lua("a:StartMove(0, 5, 1)"));
  // Half a second on, x is midway between 2 and the old jump target 3, and y is at the old jump
  // height 2. The new move's own target, 2 + 5 = 7, plays no part yet.
  engine_.StepFrames(4, kDt);
  EXPECT_NEAR(X("Stage/A"), 2.5f, 1e-5f);
  EXPECT_NEAR(Find("Stage/A")->localPosition().y, 2, 1e-5f);
  ASSERT_TRUE(Lua("a:EndMove()"));
  // EndMove places the player exactly: x is 2 + 5, and y is the 1.5 at which the move was started.
  EXPECT_EQ(Find("Stage/A")->localPosition(), glm::vec3(7, 1.5f, 0));
}

TEST_F(MatchCameraTest, FieldOfViewSwitchesAtTheDistanceAndEasesOverHalfASecond) {
  // Created before the call, because InitFightCamFox logs its starting value at once.
  LogCapture log;
  // The arguments are the near and the far field of view, whether the view is fixed, and whether
  // the animator may play.
  ASSERT_TRUE(Lua("KvUtil.InitFightCamFox(50, 60, false, true)"));
  EXPECT_TRUE(log.Has(LogLevel::Info, "Init:currentFOV>50"));
  auto* dbFov = Find("FightCam")->sceneObject()->GetComponent<DistanceBasedFOV>();
  struct Case {
    float apart;
    int frames;
    float fov;
    bool running;
  };
  // The rows follow on from each other and can't be reordered. A change lasts 0.5 s, which is 4
  // frames: after 2 the linear curve is at 55, midway from 50 to 60. The distance 3.5 already
  // counts as far. canMove drops one frame after the value has arrived, so the fourth and the last
  // row add a single frame.
  const Case cases[] = {
      {3.4f, 8, 50, false},  // closer than minDistance: nothing starts
      {3.5f, 2, 55, true},   // 0.25 s into the change
      {3.5f, 2, 60, true},   // 0.5 s: there
      {3.5f, 1, 60, false},  // the change ends
      {3.4f, 4, 50, true},   // back, again over 0.5 s
      {3.4f, 1, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.apart) + " apart, fov " + std::to_string(c.fov));
    // A stays at 0, so B's x is the distance itself.
    Find("Stage/A")->SetLocalPosition({0, 0, 0});
    Find("Stage/B")->SetLocalPosition({c.apart, 0, 0});
    engine_.StepFrames(c.frames, kDt);
    EXPECT_NEAR(FightCam()->fieldOfView, c.fov, 1e-4f);
    EXPECT_EQ(dbFov->canMove, c.running);
  }
  // A fixed view ignores the distance; the animator follows canPlayAnim.
  ASSERT_TRUE(Lua("KvUtil.InitFightCamFox(45, 70, true, false)"));
  // Nine apart is well past the switch distance and 8 frames are twice the time of a change, so an
  // unfixed view would have reached 70 by now.
  Find("Stage/B")->SetLocalPosition({9, 0, 0});
  engine_.StepFrames(8, kDt);
  EXPECT_FLOAT_EQ(FightCam()->fieldOfView, 45);
  EXPECT_FALSE(dbFov->anim->enabled());
  // Both calls act at once; the checks below run without another frame.
  ASSERT_TRUE(Lua("KvUtil.SetFightCamAnimState(true) KvUtil.SetSceneCamFox(camTran, 33)"));
  EXPECT_TRUE(dbFov->anim->enabled());
  EXPECT_FLOAT_EQ(FightCam()->fieldOfView, 33);
}

TEST_F(MatchCameraTest, FollowSpeedsAndTheCentredCamera) {
  // SetSpeed divides the size of the distance by moveVal, 0.05 by default: 3 / 0.05 = 60 and 1.5 /
  // 0.05 = 30. SetFightSpeed divides by its own second argument: 3 / 0.5 = 6 and 2 / 0.25 = 8. The
  // sign of the distance doesn't matter, and 60 is not held down to maxSpeed, which is 40.
  ASSERT_TRUE(Lua(R"(
    follow:SetSpeed(-3, false)
    assert(follow.followSpeed == 60, "SetSpeed: " .. follow.followSpeed)
    follow:SetFightSpeed(-3, 0.5)
    assert(follow.followSpeed == 6, "SetFightSpeed")
    KvUtil.SetCamFollowSpeed(1.5, true)
    assert(follow.followSpeed == 30, "through KvUtil")
    KvUtil.SetFightCamFollowSpeed(2, 0.25)
    assert(follow.followSpeed == 8)
    assert(KvUtil.curveFlollow == follow and KvUtil.dbFov == fov and KvUtil.FightCam ~= nil)
  )"));
  // Not following yet: the camera stays where it was placed.
  Find("Stage/A")->SetLocalPosition({2, 0, 0});
  engine_.Step(kDt);
  EXPECT_EQ(Find("FightCam")->position(), glm::vec3(4, -1.5f, -30));
  ASSERT_TRUE(Lua("KvUtil.InitCurveFollow(true)"));
  // A is at 2 and B still at 1, so the centre is 1.5. Only x follows the players; y and z stay as
  // placed. InitCurveFollow also turns on the updates of the field of view, checked next.
  engine_.Step(kDt);
  EXPECT_EQ(Find("FightCam")->position(), glm::vec3(1.5f, -1.5f, -30));
  EXPECT_TRUE(Find("FightCam")->sceneObject()->GetComponent<DistanceBasedFOV>()->isUpdate);
}

TEST_F(MatchCameraTest, ASecondTriggerDuringATranslationIsIgnored) {
  struct Case {
    const char* call;
    float x;  // of the stage once done
  };
  // Each row goes on from where the stage was left: 0 to 2, back to 0, then to -2. False moves it
  // by +2, true by -2.
  const Case cases[] = {
      {"KvUtil.SetTranslation(false)", 2},
      {"KvUtil.SetTranslation(true)", 0},
      {"KvUtil.SetTranslation(true)", -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    ASSERT_TRUE(Lua(c.call));
    // Two frames are 0.25 s of the 0.5 s translation, so the second trigger falls in its middle.
    engine_.StepFrames(2, kDt);
    ASSERT_TRUE(Lua("KvUtil.SetTranslation(false)"));  // mid-way: ignored
    // 0.75 s in all, past the end. Had the trigger in the middle counted, the stage would not stop
    // at the row's x.
    engine_.StepFrames(4, kDt);
    EXPECT_NEAR(Find("Stage")->position().x, c.x, 1e-5f);
  }
}

TEST_F(MatchCameraTest, InitMainFightFillsTheSlotsOnceWhileTheCameraLives) {
  // rawSize is the scale of "Raw" (1.5), while rawWidth and rawheight are its unscaled sizeDelta.
  // The second InitMainFight passes nil for the image and the canvas, which is accepted while the
  // first camera lives.
  ASSERT_TRUE(Lua(R"(
    KvUtil.InitMainFight(match:Find("MainCam"), match:Find("Panel/Raw"), match:Find("Panel"))
    assert(KvUtil.MainFightCam ~= nil and KvUtil.MainFightCam.sceneObject.name == "MainCam")
    assert(KvUtil.rawSize == 1.5 and KvUtil.rawWidth == 640 and KvUtil.rawheight == 360, "raw size")
    assert(KvUtil.rawImage ~= nil and KvUtil.mainFightCanvas ~= nil)
    KvUtil.InitMainFight(camTran, nil, nil)
    assert(KvUtil.MainFightCam.sceneObject.name == "MainCam", "a live camera is kept")
    KvUtil.SetBattleCamera(camTran.sceneObject)
    assert(KvUtil.battleCamera.sceneObject.name == "FightCam")
  )"));
  EXPECT_EQ(KvUtil::MainFightCam.Get(), Find("MainCam")->sceneObject()->GetComponent<Camera>());
  EXPECT_EQ(Tessel::KvInputMgr::mWorlCamera.Get(), FightCam());
  // Destroyed immediately, not at the end of a frame, so the script right below must already read
  // the slot as nil.
  DestroyImmediate(Find("MainCam")->sceneObject());
  ASSERT_TRUE(Lua(R"(
    assert(KvUtil.MainFightCam == nil, "a destroyed camera empties the slot")
    KvUtil.InitMainFight(camTran, nil, nil)
    assert(KvUtil.MainFightCam.sceneObject.name == "FightCam")
  )"));
}

// The map camera: opposite to the drag, 0.05 units per pixel, inside the map.
TEST(MouseMoveandScale, DragsPanInsideTheMapAndAWideViewEndsAtTheRightBound) {
  struct Case {
    float size;  // orthographic
    float leftX, rightX, x;
  };
  // The screen is twice as wide as high, so size 5 shows 20 units and leaves (51.2 - 20) / 2 =
  // 15.6 to each side. Size 14 shows 56 units, and (51.2 - 56) / 2 = -2.4 puts the left bound to
  // the right of the right one. The drag asks for -5: the left bound raises that to 2.4, then the
  // right bound, applied last, brings it to -2.4.
  const Case cases[] = {
      {5, -15.6f, 15.6f, -5},    // a 20-unit-wide view: the drag moves it 5 units
      {14, 2.4f, -2.4f, -2.4f},  // 56 units wide on a 51.2-unit map: the right bound wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EngineOptions o;
    // The screen size goes in with the engine's options, so each case builds its own engine. Its
    // 2:1 shape is what turns the orthographic size into the view widths above.
    o.platform.screenWidth = 2160;
    o.platform.screenHeight = 1080;
    Engine engine(o);
    // In place before the first frame, in which the component works out its bounds and logs them.
    LogCapture log;
    RegisterMatchCameraComponents();
    SceneObject* cam = engine.scene().Create("MapCam");
    cam->AddComponent<Camera>()->orthographicSize = c.size;
    auto* map = cam->AddComponent<MouseMoveandScale>();
    engine.Step(0.1f);
    EXPECT_NEAR(map->leftX, c.leftX, 1e-4f);
    EXPECT_NEAR(map->rightX, c.rightX, 1e-4f);
    EXPECT_TRUE(log.Contains(fmt::format("leftX:{} rightX:{}", map->leftX, map->rightX)));
    // Down, Move and Up each get a frame of their own, so the component sees them one after the
    // other. The pointer travels 100 pixels on both axes, which is 5 units.
    Input::ReportPointer(PointerPhase::Down, {1000, 500});
    engine.Step(0.1f);
    Input::ReportPointer(PointerPhase::Move, {1100, 600});
    engine.Step(0.1f);
    Input::ReportPointer(PointerPhase::Up, {1100, 600});
    engine.Step(0.1f);
    EXPECT_NEAR(cam->transform()->localPosition().x, c.x, 1e-4f);
    // A drag along the screen's y pans along z. The expected value is cut off at the component's
    // own lower bound, which depends on the size.
    EXPECT_NEAR(cam->transform()->localPosition().z, std::max(-5.0f, map->bottomY), 1e-4f);
  }
}

TEST(MatchFollowers, ParallaxAndEasedFollowRepeatTheirTargetAndBillboardsFaceTheCamera) {
  RegisterMatchCameraComponents();
  Engine engine;
  SceneObject* target = engine.scene().Create("Hero");
  // The starting point matters: the parallax is measured from here, not from the origin.
  target->transform()->SetLocalPosition({1, 1, 0});
  SceneObject* back = engine.scene().Create("Hills");
  back->transform()->SetLocalPosition({10, 5, 3});
  auto* parallax = back->AddComponent<Localmove>();
  parallax->xspeed = 0.5f;
  parallax->yspeed = 2;
  parallax->Targettransform = target->transform();
  SceneObject* cam = engine.scene().Create("GuiCamera");
  cam->transform()->SetLocalPosition({0, 2, -10});
  cam->transform()->SetEulerAngles({0, 30, 0});
  auto* follow = cam->AddComponent<CurveMainFollow>();
  follow->targetA = target->transform();
  // With a linear curve the eased share is the plain share, which keeps the sums below simple.
  follow->curve = AnimationCurve::Linear(0, 0, 1, 1);
  SceneObject* tip = engine.scene().Create("Tip");
  tip->AddComponent<LookAtCamera>();
  // The first frame starts the components, and the camera already covers half of the way from 0 to
  // 1.
  engine.Step(0.1f);
  target->transform()->SetLocalPosition({3, 0, 0});
  engine.Step(0.1f);  // follow share: followSpeed 5 × 0.1 s = half the way
  // The hero moved by (2, -1). Times xspeed 0.5 and yspeed 2 that is (1, -2), added to (10, 5); z
  // stays at 3.
  EXPECT_EQ(back->transform()->localPosition(), glm::vec3(11, 3, 3));
  EXPECT_NEAR(cam->transform()->position().x, 1.75f, 1e-4f);  // 0.5 after the first frame, then half of 2.5 more
  // The hero's height went from 1 to 0, yet the camera keeps its own y.
  EXPECT_NEAR(cam->transform()->position().y, 2, 1e-5f);
  // A billboard takes its direction from the camera's rotation, not from where the camera stands:
  // its forward is the camera's view direction reversed. Both vectors have length 1, so a dot
  // product of 1 means the same direction.
  const glm::vec3 want = cam->transform()->rotation() * glm::vec3(0, 0, -1);
  const glm::vec3 got = tip->transform()->forward();
  EXPECT_NEAR(glm::dot(want, got), 1.0f, 1e-4f);

  // The UI manager's camera is named "GUICamera" and tagged "GuiCamera": billboards face it.
  cam->SetName("GUICamera");
  cam->SetTag("GuiCamera");
  // A new billboard, because the first one may still hold the camera it found under the old name.
  SceneObject* tip2 = engine.scene().Create("Tip2");
  tip2->AddComponent<LookAtCamera>();
  engine.Step(0.1f);
  EXPECT_NEAR(glm::dot(cam->transform()->rotation() * glm::vec3(0, 0, -1), tip2->transform()->forward()), 1.0f, 1e-4f);
}

// What the scripts read and tune on the followers, the view switch and the movers themselves
// (the KvUtil group above reaches them through its slots).
TEST_F(MatchCameraTest, ScriptsTuneTheComponentsThemselves) {
  // The order inside the script matters for the checks after it. fov:Init(30, 45, true, false)
  // comes before SetAnimEnable(true), which is why the animator ends up on, and before InitOfv,
  // which leaves the camera at 50 although minFOV is 30 by then. Setting b.HeroType to 1 turns B's
  // later move towards +x.
  ASSERT_TRUE(Lua(R"(
    assert(follow.targetA == match:Find("Stage/A") and follow.targetB == match:Find("Stage/B"), "targets")
    assert(follow.followSpeed == 5 and math.abs(follow.moveVal - 0.05) < 1e-6 and follow.minSpeed == 5, "defaults")
    assert(follow.maxBackSpeed == 40 and follow.maxSpeed == 40)
    follow.moveVal = 0.5
    follow:SetSpeed(2, true)
    assert(follow.followSpeed == 4, "|dis| / moveVal")
    follow.curve = AnimationCurve.Linear(0, 0, 1, 1)
    assert(follow.curve:Evaluate(0.25) == 0.25)
    follow.targetB = match:Find("Stage/A")
    follow:Init(true)
    assert(follow.isFollow, "the flag a template sets is the scripts' too")

    assert(fov.objectA == match:Find("Stage/A") and fov.minDistance == 3.5 and fov.smoothTime == 0.5)
    assert(fov.minFOV == 50 and fov.maxFOV == 60 and fov.curve:Evaluate(1) == 1)
    fov:Init(30, 45, true, false)
    assert(fov.minFOV == 30 and fov.maxFOV == 45)
    fov:SetFollowFlag(true)
    assert(fov.isUpdate)
    fov.isUpdate = false
    assert(not fov.isUpdate)
    fov.isUpdate = true
    fov:SetAnimEnable(true)
    fov:InitOfv()
    fov.minDistance = 100
    fov.objectB = nil

    assert(a.HeroType == 1 and b.HeroType == 2 and #a.move_curves == 4 and #b.move_curves == 1, "from the template")
    assert(a.move_curves[1]:Evaluate(0.5) == 0.5)
    b.HeroType = 1
    b.move_curves = { AnimationCurve.Linear(0, 0, 1, 1), AnimationCurve.Constant(0, 1, 1) }
    assert(#b.move_curves == 2)

    local main = SceneObject.Find("MainCam"):AddComponent("CurveMainFollow")
    assert(main.moveVal == 5 and main.followSpeed == 5)
    main:RefSpeed(3)
    main:Init()
    assert(main.followSpeed == 15)
    main.targetA = match:Find("Stage/A")
    main.minSpeed, main.maxBackSpeed, main.maxSpeed = 1, 2, 3
    main.curve = AnimationCurve.Linear(0, 0, 1, 1)
  )"));
  auto* dbFov = Find("FightCam")->sceneObject()->GetComponent<DistanceBasedFOV>();
  EXPECT_TRUE(dbFov->isUpdate);
  EXPECT_TRUE(dbFov->anim->enabled());
  EXPECT_FLOAT_EQ(FightCam()->fieldOfView, 50) << "InitOfv";
  // Assigning nil from Lua empties the reference on the C++ side too.
  EXPECT_EQ(dbFov->objectB.Get(), nullptr);
  // Both targets are A now: the camera centres on A alone.
  Find("Stage/A")->SetLocalPosition({3, 0, 0});
  engine_.Step(kDt);
  EXPECT_FLOAT_EQ(Find("FightCam")->position().x, 3);
  // The mover takes the curves the script gave: a step to the +x side along the linear one.
  ASSERT_TRUE(Lua("b:StartMove(0, 2, 1)"));
  // Read after StartMove but before a frame has run, so this is the place the move starts from.
  const float from = X("Stage/B");
  engine_.StepFrames(4, kDt);
  // Four frames are half of the 1 s move, and half of the distance 2 is 1. As a HeroType 2, B
  // would have gone to from - 1.
  EXPECT_NEAR(X("Stage/B"), from + 1, 1e-4f) << "half-way along the script's curve, towards +x";
}

}  // namespace
