// The match's effect components on the virtual clock: hit tips swelling, rising and going
// back to the scripts' pool; line points added from Lua; particle speed; effects that keep
// running while the game is paused; fixed sorting orders; weapon effects above their panel;
// spinning, beams and waypoint movers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/content/material.h"
#include "engine/content/object_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/animation.h"
#include "engine/render/animator.h"
#include "engine/render/line.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/sorting_group.h"
#include "engine/render/trail.h"
#include "framework/app_facade.h"
#include "framework/lua_manager.h"
#include "framework/manager_name.h"
#include "lua/binder.h"
#include "lua/state.h"
#include "match/auto_set_weapon_layer.h"
#include "match/hit_tip_contral.h"
#include "match/kv_render_queue.h"
#include "match/lightline.h"
#include "match/marlo_material.h"
#include "match/particle_and_animation.h"
#include "match/particle_system_speed.h"
#include "match/real_time_particle.h"
#include "match/role_anim_event_listener.h"
#include "match/rotat.h"
#include "match/trail_handler.h"
#include "match/ui_role.h"
#include "match/uv_animation.h"
#include "match/waypoint_mover.h"
#include "support/lua_text.h"

using namespace engine;

namespace {

// An engine with the Lua host ("LuaScriptMgr") and every bound class.
class MatchEffectsTest : public ::testing::Test {
 protected:
  // The facade is shared by the whole process, so one left by an earlier test is shut down before
  // this one is set up. The Lua function log collects text in calls, which is how the tests see
  // that a script was called back.
  MatchEffectsTest() {
    Tessel::AppFacade::Shutdown();
    engine.scene().Create("GameManager");
    Tessel::AppFacade::Instance().AddManager<Tessel::LuaManager>(Tessel::ManagerName::Lua);
    L = Tessel::LuaManager::Instance()->state();
    Run("calls = {} function log(s) calls[#calls + 1] = tostring(s) end");
  }
  // Puts back what outlives the fixture: the time scale and the static callback of the hit tips.
  // The callback is cleared before Shutdown, because the function it holds belongs to a Lua state
  // of the facade's Lua manager. The engine member is destroyed after this body has run.
  ~MatchEffectsTest() override {
    Time::SetTimeScale(1);
    Tessel::HitTipContral::tipRetrieveFunc = lua::Function();
    Tessel::AppFacade::Shutdown();
  }
  // A failed ASSERT only leaves Run itself; the test that called it goes on with its next line.
  void Run(const std::string& code) { ASSERT_TRUE(L->DoString(code)) << code; }
  std::string Global(const char* name) { return testing_support::GlobalText(L->L(), name); }
  // Joins what was logged since the last call and empties the list, so each check sees only new
  // entries.
  std::string Calls() {
    Run("callsText = table.concat(calls, ' ') calls = {}");
    return Global("callsText");
  }
  // Makes a C++ object a global of the scripts. The type must be one of the bound classes.
  template <class T>
  void Expose(const char* name, T* value) {
    lua::Push(L->L(), value);
    lua_setglobal(L->L(), name);
  }
  // Separate frames, not one long one: components with a per-frame rule need to see each step.
  void Steps(int n, float dt) {
    for (int i = 0; i < n; ++i) engine.Step(dt);
  }
  // Uses EXPECT because a gtest ASSERT can't be used in a function that returns a value. The
  // objects outlive the template, which is released on return.
  SceneObject* Build(const char* json) {
    std::string error;
    auto tmpl = ObjectTemplate::Parse(json, "fixture", &error);
    EXPECT_TRUE(tmpl) << error;
    return tmpl ? tmpl->Instantiate() : nullptr;
  }

  Engine engine;
  // Belongs to the Lua manager, not to the fixture, and is usable until the facade is shut down.
  lua::State* L = nullptr;
};

// ---- hit tips ------------------------------------------------------------------------------

class HitTipTest : public MatchEffectsTest {
 protected:
  // The tip has already been shown when a test body starts, so the steps of a test count from zero
  // time.
  HitTipTest() {
    root = engine.scene().Create("hero");
    root->transform()->SetPosition({2, 0, 0});
    tip = engine.scene().Create("tip")->AddComponent<Tessel::HitTipContral>();
    Expose("tip", tip);
    Expose("hero", root);
    // Init(0.55) sets how long a tip lives. With frames of 0.1 s it is still out at 0.5 s and goes
    // back at 0.6 s.
    Run(R"(
      BattleTips = { RetrieveTip = function(go) log("back:" .. go.name) end }
      HitTipContral.Init(0.55)
      tip:Show(Vector3.New(0, 1, 0), hero.transform))");
  }
  SceneObject* root = nullptr;
  Tessel::HitTipContral* tip = nullptr;
};

TEST_F(HitTipTest, SwellsToOnePointFourAndBackWhateverTheFrameTime) {
  // The scale climbs from 1 to 1.4 in 0.08 s and falls back to 1 by 0.16 s. A first frame of 0.1 s
  // is 0.02 s into the fall, a quarter of the way down from 1.4, so it shows 1.3.
  struct Case {
    float dt;
    std::vector<float> scales;  // after each frame
  } cases[] = {
      {0.08f, {1.4f, 1.0f, 1.0f}},
      {0.04f, {1.2f, 1.4f, 1.2f, 1.0f, 1.0f}},
      {0.1f, {1.3f, 1.0f}},  // a slow frame past the end of the swell still ends it at 1
  };
  for (const Case& c : cases) {
    // Showing the tip again restarts its clock, so one tip serves all the frame times.
    Run("tip:Show(Vector3.New(0, 1, 0), hero.transform)");
    for (size_t i = 0; i < c.scales.size(); ++i) {
      engine.Step(c.dt);
      EXPECT_NEAR(tip->scaleX, c.scales[i], 1e-4f) << "dt " << c.dt << " frame " << i + 1;
      EXPECT_NEAR(tip->transform()->localScale().y, c.scales[i], 1e-4f);
    }
  }
}

TEST_F(HitTipTest, FollowsTheRootThenRisesAndGoesBackToThePool) {
  Steps(3, 0.1f);  // 0.3 s: following the root's x, at its own height
  EXPECT_FLOAT_EQ(tip->transform()->position().x, 2);
  EXPECT_FLOAT_EQ(tip->transform()->position().y, 1);
  // The jump to y = 5 must not show in the tip: it goes on following x but keeps its own height.
  root->transform()->SetPosition({3, 5, 0});
  Steps(2, 0.1f);  // 0.5 s: rising 0.8 a second in the frames past 0.36 s
  EXPECT_FLOAT_EQ(tip->transform()->position().x, 3);
  // Two frames lie past 0.36 s, at 0.4 and 0.5, and each adds 0.8 × 0.1 = 0.08 to the height 1.
  EXPECT_NEAR(tip->transform()->position().y, 1.16f, 1e-4f);
  EXPECT_EQ(Calls(), "");
  // 0.6 s, the first frame past the life of 0.55 s. The tip calls the script's RetrieveTip, stops
  // updating and resets its time, so it can be shown again.
  engine.Step(0.1f);
  EXPECT_EQ(Calls(), "back:tip");
  EXPECT_FALSE(tip->isUpdate);
  EXPECT_EQ(tip->animTime, 0);
  engine.Step(0.1f);
  EXPECT_EQ(Calls(), "");  // taken back once
}

TEST_F(HitTipTest, ARootDestroyedWhileRisingIsNoticedOnTheNextFrame) {
  // 0.4 s: past 0.36, so the tip is already rising.
  Steps(4, 0.1f);
  DestroyImmediate(root);
  engine.Step(0.1f);
  // Only 0.5 s have passed, less than the life of 0.55 s, so it was the missing root that sent the
  // tip back.
  EXPECT_EQ(Calls(), "back:tip");
}

TEST_F(HitTipTest, ToChangeInterpolatesLinearly) {
  EXPECT_FLOAT_EQ(Tessel::HitTipContral::ToChange(1, 3, 0.5f, 0, 1), 2);
  // Arguments are the start value, the end value, the time, and the start and end times. Time 3 is
  // halfway between 2 and 4, so the result is halfway from 0 to 10.
  EXPECT_FLOAT_EQ(Tessel::HitTipContral::ToChange(0, 10, 3, 2, 4), 5);
}

// ---- lines and trails ----------------------------------------------------------------------

TEST_F(MatchEffectsTest, AddLinePointSetsOrGrowsTheLine) {
  SceneObject* o = Build(R"({"components":[{"type":"LineRenderer","positions":[[0,0,0],[1,1,1]]},
                                            {"type":"TrailRenderer"},{"type":"TrailHandler"}]})");
  Expose("handler", o->GetComponent<Tessel::TrailHandler>());
  auto* line = o->GetComponent<LineRenderer>();
  // An index past the end grows the line to index + 1 and fills the gap with the new point: index
  // 5 on two points gives six, with 2 to 5 all (7, 8, 9). An index inside replaces one point, and
  // an index equal to the count appends one.
  struct Case {
    const char* call;
    int count;
    std::vector<std::pair<int, glm::vec3>> points;
  } cases[] = {
      {"handler:AddLinePoint(5, Vector3.New(7, 8, 9))",
       6,
       {{1, {1, 1, 1}}, {2, {7, 8, 9}}, {3, {7, 8, 9}}, {4, {7, 8, 9}}, {5, {7, 8, 9}}}},
      {"handler:AddLinePoint(1, Vector3.New(2, 2, 2))", 6, {{1, {2, 2, 2}}, {2, {7, 8, 9}}}},
      {"handler:AddLinePoint(6, Vector3.New(0, 0, 1))", 7, {{5, {7, 8, 9}}, {6, {0, 0, 1}}}},
  };
  // All cases work on the same line, so the counts and points carry over from row to row.
  for (const Case& c : cases) {
    Run(c.call);
    EXPECT_EQ(line->positionCount(), c.count) << c.call;
    for (auto& [i, p] : c.points) EXPECT_EQ(line->GetPosition(i), p) << c.call << " point " << i;
  }
  // The references are the scripts' too; without a line nothing happens.
  Run("assert(handler._line ~= nil and handler._trail ~= nil) handler._line = nil handler:AddLinePoint(9, "
      "Vector3.New(1, 1, 1))");
  EXPECT_EQ(line->positionCount(), 7);
  // Turning the effect off clears its trail.
  Steps(2, 0.1f);
  auto* trail = o->GetComponent<TrailRenderer>();
  // Makes sure the trail has points at all; without that the zero below would prove nothing.
  ASSERT_GT(trail->positionCount(), 0);
  o->GetComponent<Tessel::TrailHandler>()->SetEnabled(false);
  EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(MatchEffectsTest, LightlineJoinsTheLocalPositionsOfItsEnds) {
  SceneObject* o = Build(R"({"components":[{"type":"LineRenderer"},{"type":"Lightline","a":"A","b":"B","line":""}],
                             "children":[{"name":"A","transform":{"position":[1,2,0]}},
                                         {"name":"B","transform":{"position":[4,5,0]}}]})");
  // Moves the parent, so that local and world positions differ: in world space the first end would
  // be at x = 11.
  o->transform()->SetPosition({10, 0, 0});
  engine.Step(0.1f);
  auto* line = o->GetComponent<LineRenderer>();
  ASSERT_EQ(line->positionCount(), 2);
  EXPECT_EQ(line->GetPosition(0), glm::vec3(1, 2, 0));
  EXPECT_EQ(line->GetPosition(1), glm::vec3(4, 5, 0));
}

// ---- particles -----------------------------------------------------------------------------

TEST_F(MatchEffectsTest, SetSpeedReachesEveryParticleSystemBelowTheEffect) {
  SceneObject* o = Build(R"({"components":[{"type":"ParticleSystem"},{"type":"ParticleSystemSpeed"}],
                             "children":[{"name":"Sparks","active":false,"components":[{"type":"ParticleSystem"}]}]})");
  Expose("speed", o->GetComponent<Tessel::ParticleSystemSpeed>());
  // One call on the parent must also reach "Sparks", which is inactive and so has to be included
  // in the search on purpose.
  Run("speed:SetSpeed(2.5)");
  EXPECT_EQ(o->GetComponent<ParticleSystem>()->simulationSpeed, 2.5f);
  EXPECT_EQ(o->transform()->Find("Sparks")->sceneObject()->GetComponent<ParticleSystem>()->simulationSpeed, 2.5f);
}

TEST_F(MatchEffectsTest, WithTheGamePausedOnlyRealTimeEffectsMove) {
  // Two one-particle bursts, one of them on real time.
  auto make = [&](bool realTime) {
    // With no steady rate and a single burst at time 0, particles()[0] stays the same particle. It
    // lives for 100 s, so its age reads as the time the system has been run for.
    SceneObject* o = engine.scene().Create(realTime ? "real" : "game");
    auto* p = o->AddComponent<ParticleSystem>();
    p->rateOverTime = 0;
    p->bursts = {{0, 1}};
    p->startLifetime = 100;
    p->startSpeed = 0;
    if (realTime) o->AddComponent<Tessel::RealTimeParticle>();
    return p;
  };
  ParticleSystem* game = make(false);
  ParticleSystem* real = make(true);
  // One frame at normal speed, to give both systems a particle aged 0.1 before the game clock
  // stops.
  engine.Step(0.1f);
  Time::SetTimeScale(0);
  Steps(10, 0.1f);
  EXPECT_NEAR(game->particles()[0].age, 0.1f, 1e-4f);
  // 0.1 from the first frame plus ten paused frames of 0.1 s of real time.
  EXPECT_NEAR(real->particles()[0].age, 1.1f, 1e-3f);
  Time::SetTimeScale(1);
  Steps(1, 0.1f);  // on the game clock again: once, not twice
  // A system driven by both its own update and the component would be at 1.3 here.
  EXPECT_NEAR(real->particles()[0].age, 1.2f, 1e-3f);
}

// ---- materials -----------------------------------------------------------------------------

class UvTest : public MatchEffectsTest {
 protected:
  Tessel::UVAnimation* Make(bool pauseTimer, glm::vec2 speed) {
    SceneObject* o = engine.scene().Create("band");
    auto* r = o->AddComponent<MeshRenderer>();
    // The renderer and its material come before the UVAnimation, which looks for a renderer as
    // soon as it is added and turns itself off when it finds none.
    r->SetSharedMaterial(shared);
    auto* uv = o->AddComponent<Tessel::UVAnimation>();
    // Set after the component is added but before the first frame runs, so the first scroll
    // already uses them.
    uv->pauseTimer = pauseTimer;
    uv->uvOffsetSpeed = speed;
    uv->uvDefaultOffset = {0.9f, 0};
    uv->uvDefaultTiling = {2, 1};
    return uv;
  }
  std::shared_ptr<Material> shared = std::make_shared<Material>("Particles/Additive");
};

TEST_F(UvTest, ScrollsOnUnscaledTimeUnlessTiedToTheGameClock) {
  struct Case {
    bool pauseTimer;
    float timeScale;
    glm::vec2 speed;
    float x;  // the offset after 4 frames of 0.1 s
  } cases[] = {
      {false, 0, {0.5f, 0}, 0.9f + 0.2f - 1.0f},  // paused game: still scrolling, wrapped past 1
      {true, 0, {0.5f, 0}, 0.9f},
      {true, 1, {0.5f, 0}, 0.1f},
      {false, 1, {-2.5f, 0}, -0.1f},  // within -1..1: kept as it is
      {false, 1, {0, 0}, 0.9f},
  };
  for (const Case& c : cases) {
    Tessel::UVAnimation* uv = Make(c.pauseTimer, c.speed);
    // Four frames of 0.1 s at speed 0.5 add 0.2: 0.9 becomes 1.1 and wraps to 0.1. With pauseTimer
    // set and a time scale of 0 nothing is added, so 0.9 stays.
    Time::SetTimeScale(c.timeScale);
    Steps(4, 0.1f);
    ASSERT_TRUE(uv->_mat);
    EXPECT_NEAR(uv->_mat->mainTextureOffset().x, c.x, 1e-4f) << c.pauseTimer << " " << c.timeScale << " " << c.speed.x;
    EXPECT_EQ(uv->_mat->mainTextureScale(), glm::vec2(2, 1));
    // The scale is shared by the whole process, so it is put back before the next case builds its
    // object.
    Time::SetTimeScale(1);
    DestroyImmediate(uv->sceneObject());
  }
  EXPECT_FALSE(shared->HasProperty("_TintColor"));  // the instances were changed, not the shared one
}

TEST_F(UvTest, TakesItsOwnMaterialAndDestroysItWithItself) {
  Tessel::UVAnimation* uv = Make(false, {0.5f, 0});
  uv->matDefaultColor = {1, 0, 0, 1};
  engine.Step(0.1f);
  // A second owner keeps the material object in memory, so its destroyed flag can still be read
  // once the component is gone.
  std::shared_ptr<Material> own = uv->_mat;
  ASSERT_TRUE(own);
  EXPECT_NE(own, shared);
  // Destroys only the component; the object and its renderer stay, so the material's end is the
  // component's own doing.
  DestroyImmediate(uv);
  EXPECT_TRUE(own->IsDestroyed());
  // Without a renderer it turns itself off.
  auto* lone = engine.scene().Create("lone")->AddComponent<Tessel::UVAnimation>();
  // No frame has run: the component is already off when AddComponent returns.
  EXPECT_FALSE(lone->enabled());
}

TEST_F(MatchEffectsTest, RenderQueuesFixTheOrderOnceOrEveryFrame) {
  SceneObject* panelFx = Build(R"({"components":[{"type":"MeshRenderer","sortingOrder":3},
                                                  {"type":"KvRenderQueue","runOnlyOnce":false}]})");
  auto* r = panelFx->GetComponent<MeshRenderer>();
  // The queue leaves a renderer without a material alone, as the last part of this test shows, so
  // one is set before the first frame.
  r->SetSharedMaterial(std::make_shared<Material>());
  r->sortingLayerName = "Effects";
  engine.Step(0.1f);
  // The template sets neither the order nor the layer, so 11 and "Default" are the component's own
  // defaults, written over the renderer's 3 and "Effects".
  EXPECT_EQ(r->sortingOrder, 11);
  EXPECT_EQ(r->sortingLayerName, "Default");
  // Undoes the order by hand: with runOnlyOnce off the next frame must write it again.
  r->sortingOrder = 0;
  engine.Step(0.1f);
  EXPECT_EQ(r->sortingOrder, 11);  // every frame while enabled
  // The UI queue from the scripts: on the renderer of `go`, then off.
  SceneObject* target = engine.scene().Create("glow");
  auto* glow = target->AddComponent<MeshRenderer>();
  glow->SetSharedMaterial(std::make_shared<Material>());
  // This component sits on an object of its own without a renderer and works on the one that go
  // names.
  auto* q = engine.scene().Create("queue")->AddComponent<Tessel::KvRenderQueueUI>();
  Expose("q", q);
  Expose("glow", target);
  Run("q.go = glow q.sortOrder = 42 q.layer = 'Top' assert(q.runOnlyOnce)");
  engine.Step(0.1f);
  EXPECT_EQ(glow->sortingOrder, 42);
  EXPECT_EQ(glow->sortingLayerName, "Top");
  // With runOnlyOnce left at its default of true it turns itself off once the order is set.
  EXPECT_FALSE(q->enabled());
  // Without a material nothing is set.
  auto* bare = Build(R"({"components":[{"type":"MeshRenderer","sortingOrder":3},{"type":"KvRenderQueue"}]})")
                   ->GetComponent<MeshRenderer>();
  engine.Step(0.1f);
  EXPECT_EQ(bare->sortingOrder, 3);
}

TEST_F(MatchEffectsTest, WeaponEffectsDrawFiveAboveTheirPanel) {
  SceneObject* panel = Build(R"({"name":"RolePanel","transform":{"type":"RectTransform"},
      "components":[{"type":"Canvas","sortingOrder":10},{"type":"LuaBehaviour"}],
      "children":[{"name":"Weapon","components":[{"type":"AutoSetWeaponLayer"},{"type":"SortingGroup"}],
        "children":[{"name":"Glow","components":[{"type":"ParticleSystem"},{"type":"ParticleSystemRenderer"}]}]}]})");
  SceneObject* weapon = panel->transform()->Find("Weapon")->sceneObject();
  auto* layer = weapon->GetComponent<Tessel::AutoSetWeaponLayer>();
  auto* glow = panel->transform()->Find("Weapon/Glow")->sceneObject()->GetComponent<ParticleSystemRenderer>();
  // The canvas order 10 plus 5. No frame has run, so the effect is in place as soon as the panel
  // is instantiated.
  EXPECT_EQ(layer->curLayerIdx, 15);
  EXPECT_EQ(weapon->GetComponent<SortingGroup>()->sortingOrder, 15);
  EXPECT_EQ(glow->sortingOrder, 15);
  // SetLayer only stores the number, and the glow stays at 15 until RefreshLayer hands it on. The
  // 20 is used as given, without another 5 added.
  layer->SetLayer(20);
  EXPECT_EQ(glow->sortingOrder, 15);
  layer->RefreshLayer();
  EXPECT_EQ(glow->sortingOrder, 20);
  // A behaviour without a canvas: said, and the effects keep their order.
  LogCapture log;
  SceneObject* loose = Build(R"({"name":"Loose","components":[{"type":"LuaBehaviour"}],
      "children":[{"name":"W","components":[{"type":"AutoSetWeaponLayer"},{"type":"SortingGroup","sortingOrder":2}]}]})");
  EXPECT_EQ(loose->transform()->Find("W")->sceneObject()->GetComponent<SortingGroup>()->sortingOrder, 2);
  EXPECT_TRUE(log.Contains("the panel 'Loose' has no canvas"));
}

// ---- movement ------------------------------------------------------------------------------

TEST_F(MatchEffectsTest, RotatSpinsItsObjectAboutItsForwardAxis) {
  SceneObject* o = Build(R"({"components":[{"type":"rotat"}],"children":[{"name":"Blade"}]})");
  SceneObject* other = Build(R"({"components":[{"type":"rotat","rotatspeed":90,"rotatingobject":"Blade"}],
                                 "children":[{"name":"Blade"}]})");
  Steps(5, 0.1f);  // the first frame starts it; four turn it (the first update runs on it too)
  // Five updates of 0.1 s are 0.5 s: -35 degrees means a default speed of -70 a second, and a
  // speed of 90 gives 45.
  EXPECT_NEAR(o->transform()->localEulerAngles().z, -35.0f, 1e-3f);
  EXPECT_NEAR(other->transform()->Find("Blade")->localEulerAngles().z, 45.0f, 1e-3f);
  // With a rotating object named, the component's own object stays still.
  EXPECT_NEAR(other->transform()->localEulerAngles().z, 0.0f, 1e-5f);
}

TEST_F(MatchEffectsTest, AnEmitterFliesItsPathEachTimeItIsShown) {
  SceneObject* o = Build(R"({"components":[{"type":"WaypointMover","points":[[0,0,0],[1,0,0],[1,1,0]],"speed":5},
                                            {"type":"Emitter"}]})");
  auto* mover = o->GetComponent<Tessel::WaypointMover>();
  // It moves from the moment it is instantiated, before a frame has run.
  EXPECT_TRUE(mover->moving());
  engine.Step(0.1f);
  // Speed 5 for 0.1 s is 0.5 units, halfway along the first leg.
  EXPECT_NEAR(o->transform()->position().x, 0.5f, 1e-5f);
  Steps(3, 0.1f);  // 2 units of path in 0.4 s: at the end
  EXPECT_EQ(o->transform()->position(), glm::vec3(1, 1, 0));
  EXPECT_FALSE(mover->moving());
  // Hiding and showing puts the object back on its first point and restarts the flight at once,
  // without a frame in between.
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_EQ(o->transform()->position(), glm::vec3(0, 0, 0));
  EXPECT_TRUE(mover->moving());
}

// ---- characters ----------------------------------------------------------------------------

// A fighter whose run clip (named for a fast run) strikes a quarter of a second in.
class RoleTest : public MatchEffectsTest {
 protected:
  RoleTest() {
    // The state is called "run" but its clip "run_fast", so the tests can tell whether a name is
    // matched against the state or the clip.
    fighter = Build(R"({"name": "Fighter", "components": [
      {"type": "Animator", "clips": [
         {"name": "idle", "loop": true, "length": 1},
         {"name": "run_fast", "loop": true, "length": 0.5,
          "events": [{"time": 0.25, "functionName": "OnAttack", "intParameter": 3}]}],
       "layers": [{"name": "Base Layer", "defaultState": "idle",
                   "states": [{"name": "idle"}, {"name": "run", "clip": "run_fast"}]}]},
      {"type": "RoleAnimEventListener"}, {"type": "UIRole"}]})");
    listener = fighter->GetComponent<Tessel::RoleAnimEventListener>();
    Expose("listener", listener);
    Expose("role", fighter->GetComponent<Tessel::UIRole>());
  }
  SceneObject* fighter = nullptr;
  Tessel::RoleAnimEventListener* listener = nullptr;
};

TEST_F(RoleTest, EventsCallTheirSlotsAndEmptySlotsNothing) {
  // OnAttack answers RegisterBeHit's callback; before one is registered it does nothing.
  Run("listener:OnAttack(1) listener:OnMoveEnd(1)");
  EXPECT_EQ(Calls(), "");
  // Each callback logs its slot's name and the number it is given. "BeHit3" as the answer to
  // OnAttack(3) therefore shows both which slot was used and that the argument came through.
  Run(R"(
    for _, slot in ipairs({"MoveStart", "MoveEnd", "BeHit", "AnimEnd", "AtkBreak"}) do
      listener["Register" .. slot](listener, function(i) log(slot .. i) end)
    end)");
  struct Case {
    const char* call;
    const char* heard;
  } cases[] = {
      {"listener:OnMoveStart(1)", "MoveStart1"}, {"listener:OnMoveEnd(2)", "MoveEnd2"},
      {"listener:OnAttack(3)", "BeHit3"},        {"listener:OnAnimEnd(4)", "AnimEnd4"},
      {"listener:OnAtkBreak(5)", "AtkBreak5"},   {"listener:RemoveListener() listener:OnAttack(6)", ""},
  };
  // The order of the rows matters: the last one calls RemoveListener, after which OnAttack finds
  // an empty slot again.
  for (const Case& c : cases) {
    Run(c.call);
    EXPECT_EQ(Calls(), c.heard) << c.call;
  }
}

TEST_F(RoleTest, AnAnimationEventReachesTheScripts) {
  Run(R"(listener:RegisterBeHit(function(i) log("hit" .. i) end))");
  fighter->GetComponent<Animator>()->Play("run");
  // 0.3 s: past the event at 0.25 s, but short of the second round, where it would come again at
  // 0.75 s.
  Steps(3, 0.1f);
  EXPECT_EQ(Calls(), "hit3");
}

TEST_F(RoleTest, ARegisteredCallbackIsReleasedWhenReplacedAndAtDestruction) {
  // Weak keys: a function the listener no longer holds is collected.
  Run(R"(
    held = setmetatable({}, {__mode = "k"})
    local function keep(tag) local f = function() log(tag) end held[f] = tag return f end
    function heldTags() collectgarbage() collectgarbage() local t = {}
      for _, tag in pairs(held) do t[#t + 1] = tag end table.sort(t) return table.concat(t, ",") end
    listener:RegisterBeHit(keep("first"))
    listener:RegisterBeHit(keep("second"))
    listener:RegisterMoveEnd(keep("other"))
    listedHeld = heldTags())");
  EXPECT_EQ(Global("listedHeld"), "other,second");
  // The replacing callback is not just kept but is the one that is called.
  Run("listener:OnAttack(0)");
  EXPECT_EQ(Calls(), "second");
  // Destroying the fighter must drop both remaining functions; one still held would show up as a
  // tag.
  DestroyImmediate(fighter);
  Run("listedHeld = heldTags()");
  EXPECT_EQ(Global("listedHeld"), "");
}

TEST_F(RoleTest, GetCurAnimPramMatchesPartOfTheClipName) {
  fighter->GetComponent<Animator>()->Play("run");
  Steps(3, 0.125f);  // 0.375 s into a 0.5 s clip
  struct Case {
    const char* call;
    float expected;
    const char* clipRead;
  } cases[] = {
      {"listener:GetCurAnimPram('run', 0)", 0.75f, "run_fast"},
      {"listener:GetCurAnimPram('run_fast', 0)", 0.75f, "run_fast"},
      {"listener:GetCurAnimPram('walk', 0)", -1, "run_fast"},
      {"listener:GetCurAnimPram('run', 3)", -1, ""},  // no such layer: nothing read
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that a name left by the case before can't pass for one read now.
    listener->_curAnimName.clear();
    Run(std::string("pram = ") + c.call);
    lua_getglobal(L->L(), "pram");
    EXPECT_NEAR(lua_tonumber(L->L(), -1), c.expected, 1e-4) << c.call;
    // Leaves the Lua stack as it was, since the loop shares it with the scripts.
    lua_pop(L->L(), 1);
    EXPECT_EQ(listener->_curAnimName, c.clipRead) << c.call;
  }
  // Without an animator the answer is the same -1.
  listener->m_animator = nullptr;
  EXPECT_EQ(listener->GetCurAnimPram("run", 0), -1);
}

TEST_F(RoleTest, AUiRolePlaysItsDefaultStateWhenShown) {
  auto* animator = fighter->GetComponent<Animator>();
  Run("role:SetDefAnim('run')");
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "idle");  // stored, not applied
  auto* role = fighter->GetComponent<Tessel::UIRole>();
  // Off and on again stands for showing the role. The stored state is applied as it is enabled, so
  // no frame is needed before the check.
  role->SetEnabled(false);
  role->SetEnabled(true);
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "run");
}

// ---- effect playback -----------------------------------------------------------------------

TEST_F(MatchEffectsTest, ParticleAndAnimationPlaysEverythingBelowItOnceThenLooping) {
  SceneObject* fx = Build(R"({"components": [{"type": "ParticleSystem", "looping": true, "playOnAwake": false},
                                             {"type": "ParticleAndAnimation"}],
    "children": [{"name": "Off", "active": false, "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
                 {"name": "Spin", "components": [{"type": "Animation", "clip": "spin", "wrapMode": 2,
                   "playAutomatically": false, "clips": [{"name": "spin", "length": 1}]}]}]})");
  // One short frame is enough for the component to start and play everything once.
  engine.Step(0.05f);
  auto systems = fx->GetComponentsInChildren<ParticleSystem>(true);
  auto* spin = fx->transform()->Find("Spin")->sceneObject()->GetComponent<Animation>();
  ASSERT_EQ(systems.size(), 2u);
  // The list includes the inactive "Off", so looping is switched off there too, and in the parent,
  // whose template had it on.
  for (auto* p : systems) EXPECT_FALSE(p->looping);
  // Neither playOnAwake nor playAutomatically is set in the template, so it was the component that
  // started the particles and the animation.
  EXPECT_TRUE(systems[0]->isPlaying());
  EXPECT_EQ(spin->wrapMode, WrapMode::Once);
  EXPECT_TRUE(spin->isPlaying());
  fx->GetComponent<Tessel::ParticleAndAnimation>()->PlayLoop();
  for (auto* p : systems) EXPECT_TRUE(p->looping);
  EXPECT_EQ(spin->wrapMode, WrapMode::Loop);
}

TEST_F(MatchEffectsTest, MarloMaterialFadesScrollsAndRemovesItsEffect) {
  SceneObject* fx = Build(R"({"components": [{"type": "MeshRenderer"},
    {"type": "MarloMaterial", "life": 0.5, "_TintColor": [1, 0.5, 0.25, 0.8], "UVTile": [2, 3], "UVSpeed": [1, 0],
     "alphaCurve": {"preset": "linear", "from": [0, 1], "to": [1, 0]}}]})");
  // This reference doesn't keep the effect alive; it turns false once the object is destroyed,
  // when the plain pointer fx can no longer be used.
  Ref<SceneObject> alive(fx);
  // 0.375 s, still within the life of 0.5 s.
  Steps(3, 0.125f);
  auto m = fx->GetComponent<Renderer>()->material();
  const glm::vec4 tint = m->GetColor("_TintColor");
  const float t = static_cast<float>(Time::time());
  // The curve is read in seconds, not as a share of the life: at 0.375 s it gives 0.625, times the
  // tint's own alpha 0.8 is 0.5. Read by share of life, 0.75, the alpha would be 0.2.
  EXPECT_NEAR(tint.a, (1 - t) * 0.8f, 1e-4f);
  EXPECT_EQ(glm::vec3(tint), glm::vec3(1, 0.5f, 0.25f));
  EXPECT_EQ(m->mainTextureScale(), glm::vec2(2, 3));
  // A UVSpeed of 1 along x for 0.375 s; the tiling, checked above, stays as the template set it.
  EXPECT_NEAR(m->mainTextureOffset().x, 0.375f, 1e-4f);
  Steps(4, 0.125f);
  EXPECT_FALSE(alive);  // "MarloDelete" after half a second
}

}  // namespace
