// World-space effects: particle systems (bursts, rate, lifetime, stop, simulate, children,
// the particle cap), trails and lines drawn as strips, sorting groups, and renderers' own
// material instances with a scrolling main texture and a tint.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/material.h"
#include "engine/content/object_template.h"
#include "engine/content/texture2d.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/line.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/render_system.h"
#include "engine/render/screen_capture.h"
#include "engine/render/sorting_group.h"
#include "engine/render/trail.h"
#include "support/media.h"

using namespace engine;
using testing_support::Solid;

namespace {

constexpr float kDt = 0.1f;

// A 64×64 screen looking down +z at an orthographic camera two units high.
class EffectsTest : public ::testing::Test {
 protected:
  EffectsTest() : engine_(Options()) {
    SceneObject* cam = engine_.scene().Create("cam");
    camera_ = cam->AddComponent<Camera>();
    camera_->orthographic = true;
    camera_->orthographicSize = 1;
    camera_->clearFlags = CameraClearFlags::SolidColor;
    camera_->backgroundColor = {0, 0, 0, 1};
  }
  static EngineOptions Options() {
    EngineOptions o;
    o.platform.screenWidth = 64;
    o.platform.screenHeight = 64;
    return o;
  }
  SceneObject* Make(const char* name, glm::vec3 pos = {0, 0, 5}) {
    SceneObject* o = engine_.scene().Create(name);
    o->transform()->SetPosition(pos);
    return o;
  }
  ParticleSystem* Burst(SceneObject* o, int count, float lifetime = 1.0f) {
    auto* p = o->AddComponent<ParticleSystem>();
    p->rateOverTime = 0;
    p->bursts = {{0.0f, count}};
    p->startLifetime = lifetime;
    p->startSpeed = 0;
    p->looping = false;
    p->duration = 1;
    return p;
  }
  void Steps(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) engine_.Step(dt);
  }
  static glm::ivec4 Pixel(int x, int y) {  // y from the top
    const FrameBuffer& fb = ScreenFrameBuffer();
    const uint8_t* p = fb.rgba.data() + (static_cast<size_t>(y) * fb.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }

  Engine engine_;
  Camera* camera_ = nullptr;
};

TEST_F(EffectsTest, BurstsAndRateEmitAndParticlesLiveTheirLifetime) {
  // A rate of 10 a second with long lives, and bursts of 5 at 0 and 3 at 0.5 s of a looping
  // 1 s cycle with lives of 0.3 s.
  ParticleSystem* rate = Make("rate")->AddComponent<ParticleSystem>();
  rate->rateOverTime = 10;
  rate->startLifetime = 100;
  rate->duration = 1;
  ParticleSystem* bursts = Burst(Make("bursts"), 5, 0.3f);
  bursts->bursts.push_back({0.5f, 3});
  bursts->looping = true;
  struct Case {
    int frames;  // at kDt
    int rate, bursts;
  } cases[] = {
      {1, 1, 5},   {4, 4, 0},    // the first burst has died
      {6, 6, 3},                 // the second burst
      {11, 11, 5},               // the next cycle's first burst
      {14, 14, 0}, {15, 15, 3},  // and its second
  };
  int done = 0;
  for (const Case& c : cases) {
    Steps(c.frames - done);
    done = c.frames;
    EXPECT_EQ(rate->particleCount(), c.rate) << "after " << c.frames << " frames";
    EXPECT_EQ(bursts->particleCount(), c.bursts) << "after " << c.frames << " frames";
  }
}

TEST_F(EffectsTest, StopEndsEmissionAndLetsTheParticlesRunOut) {
  ParticleSystem* p = Make("fx")->AddComponent<ParticleSystem>();
  p->rateOverTime = 10;
  p->startLifetime = 0.45f;
  Steps(5);
  ASSERT_GT(p->particleCount(), 0);
  p->Stop();
  EXPECT_TRUE(p->isPlaying());
  EXPECT_FALSE(p->isEmitting());
  Steps(5);
  EXPECT_EQ(p->particleCount(), 0);
  EXPECT_FALSE(p->isPlaying());
  EXPECT_TRUE(p->isStopped());
}

TEST_F(EffectsTest, SimulateAdvancesWithoutRestartAndReachesChildren) {
  SceneObject* o = Make("fx");
  ParticleSystem* parent = Burst(o, 3, 10);
  SceneObject* child = Make("child");
  child->transform()->SetParent(o->transform());
  ParticleSystem* kid = Burst(child, 2, 10);
  kid->playOnAwake = false;
  parent->Stop();
  parent->Clear();
  // Simulating from the start emits the bursts of both, and leaves both paused.
  parent->Simulate(0.2f);
  EXPECT_EQ(parent->particleCount(), 3);
  EXPECT_EQ(kid->particleCount(), 2);
  EXPECT_TRUE(parent->isPaused());
  // Without restart the time runs on: no second burst, the particles age.
  parent->Simulate(0.3f, false, false);
  EXPECT_NEAR(parent->time(), 0.5f, 1e-4f);
  EXPECT_EQ(parent->particleCount(), 3);
  EXPECT_NEAR(parent->particles()[0].age, 0.5f, 1e-4f);
  EXPECT_NEAR(kid->particles()[0].age, 0.2f, 1e-4f);
  // A paused system stands still in the frame loop; Play goes on from where it was.
  Steps(2);
  EXPECT_NEAR(parent->particles()[0].age, 0.5f, 1e-4f);
  parent->Play(false);
  Steps(1);
  EXPECT_NEAR(parent->particles()[0].age, 0.6f, 1e-4f);
  EXPECT_FALSE(kid->isPlaying());
}

TEST_F(EffectsTest, SimulationSpeedAndTimeScaleDriveTheClock) {
  ParticleSystem* p = Burst(Make("fx"), 1, 10);
  p->simulationSpeed = 2;
  Steps(1);
  EXPECT_NEAR(p->particles()[0].age, 0.2f, 1e-4f);
  Time::SetTimeScale(0);
  Steps(3);
  EXPECT_NEAR(p->particles()[0].age, 0.2f, 1e-4f);
  Time::SetTimeScale(1);
}

TEST_F(EffectsTest, TenMillionParticlesAreCappedAndLogged) {
  LogCapture log;
  std::string error;
  auto tmpl = ObjectTemplate::Parse(
      R"({"components":[{"type":"ParticleSystem","maxParticles":10000000,"rateOverTime":0,"looping":false,
          "startLifetime":[1,2],"bursts":[{"time":0,"count":10000000}]}]})",
      "storm", &error);
  ASSERT_TRUE(tmpl) << error;
  auto* p = tmpl->Instantiate()->GetComponent<ParticleSystem>();
  EXPECT_EQ(p->maxParticles(), ParticleSystem::kMaxParticlesCap);
  EXPECT_TRUE(log.Contains("maxParticles 10000000 capped at 100000"));
  EXPECT_EQ(p->startLifetime, MinMax(1, 2));
  Steps(1);
  EXPECT_EQ(p->particleCount(), ParticleSystem::kMaxParticlesCap);
  for (const Particle& q : p->particles()) ASSERT_TRUE(q.lifetime >= 1 && q.lifetime <= 2);
}

// Negative counts, times and rates are clamped where they are used; the template says so
// once (however many copies it makes), naming itself, the object and the field, and frames
// over what it made run on.
TEST_F(EffectsTest, NegativeParticleValuesAreNamedOncePerTemplate) {
  struct Case {
    const char* fields;
    const char* note;  // empty: nothing to say
    int particles;     // after a second
  } cases[] = {
      {R"("maxParticles": -5)", "ParticleSystem 'maxParticles' -5 is taken as 0", 0},
      {R"("duration": -2)", "ParticleSystem 'duration' -2 is taken as 0", 0},
      {R"("startLifetime": [-1, 0.5])", "ParticleSystem 'startLifetime' [-1, 0.5] is taken as at least 0.001", 5},
      {R"("startLifetime": -3)", "ParticleSystem 'startLifetime' [-3, -3] is taken as at least 0.001", 0},
      {R"("rateOverTime": -100)", "ParticleSystem 'rateOverTime' -100 is taken as 0", 0},
      {R"("rateOverTime": 10, "maxParticles": 3)", "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    std::string error;
    auto tmpl = ObjectTemplate::Parse(std::string(R"({"name": "Fx", "children": [{"name": "Sparks", "components": [)"
                                                  R"({"type": "ParticleSystem", "startSpeed": 0, )") +
                                          c.fields + "}]}]}",
                                      "Sparkle", &error);
    ASSERT_TRUE(tmpl) << error;
    LogCapture log;
    std::vector<SceneObject*> copies;
    for (int i = 0; i < 3; ++i) copies.push_back(tmpl->Instantiate());
    Steps(10);
    const std::vector<std::string> warnings = log.Texts(LogLevel::Warning);
    if (*c.note) {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0], std::string("template 'Sparkle': Sparkle/Fx/Sparks: ") + c.note);
    } else {
      EXPECT_TRUE(warnings.empty()) << warnings[0];
    }
    for (SceneObject* o : copies) {
      auto* p = o->transform()->Find("Sparks")->sceneObject()->GetComponent<ParticleSystem>();
      EXPECT_LE(p->particleCount(), c.particles);
      engine_.DestroyImmediate(o);
    }
  }
}

TEST_F(EffectsTest, ParticlesDrawAsTintedQuadsThatFadeOverTheirLife) {
  SceneObject* o = Make("fx");
  ParticleSystem* p = Burst(o, 1, 1);
  p->startSize = 1;  // half the screen across
  p->colorOverLifetime = {{1, 1, 1, 1}, {1, 1, 1, 0}};
  auto* r = o->AddComponent<ParticleSystemRenderer>();
  auto mat = std::make_shared<Material>("Particles/Additive");
  mat->SetMainTexture(Solid(4, 4, {1, 1, 1, 1}));
  mat->SetColor("_TintColor", {0.5f, 0.0f, 0.0f, 0.5f});  // grey halves: red at full strength
  r->SetSharedMaterial(mat);
  Steps(1);
  EXPECT_EQ(Pixel(32, 32), glm::ivec4(230, 0, 0, 255));  // a tenth through its life
  EXPECT_EQ(Pixel(4, 4), glm::ivec4(0, 0, 0, 255));
  Steps(5);
  EXPECT_NEAR(Pixel(32, 32).r, 102, 2);  // four tenths left
}

TEST_F(EffectsTest, TrailsKeepPointsForTheirTimeAndClear) {
  SceneObject* o = Make("mover", {-0.8f, 0, 5});
  auto* trail = o->AddComponent<TrailRenderer>();
  trail->time = 0.35f;
  trail->minVertexDistance = 0.1f;
  trail->startWidth = trail->endWidth = 0.25f;
  trail->endColor = {1, 1, 1, 1};
  for (int i = 0; i < 5; ++i) {
    o->transform()->SetPosition({-0.8f + 0.4f * static_cast<float>(i), 0, 5});
    Steps(1);
  }
  // Points at -0.8 ... 0.8; those older than 0.35 s (three frames) are gone.
  EXPECT_EQ(trail->positionCount(), 4);
  EXPECT_NEAR(trail->GetPosition(0).x, -0.4f, 1e-5f);
  EXPECT_EQ(Pixel(40, 32), glm::ivec4(255, 255, 255, 255));  // on the ribbon
  EXPECT_EQ(Pixel(40, 20), glm::ivec4(0, 0, 0, 255));        // above it
  EXPECT_EQ(Pixel(4, 32), glm::ivec4(0, 0, 0, 255));         // where the expired points were
  // Standing still adds nothing; Clear starts over from here.
  Steps(1);
  EXPECT_EQ(trail->positionCount(), 3);
  trail->Clear();
  Steps(1);
  EXPECT_EQ(trail->positionCount(), 1);
}

TEST_F(EffectsTest, LinesDrawThroughTheirPointsAndRefuseHugeCounts) {
  auto* line = Make("line")->AddComponent<LineRenderer>();
  line->startWidth = line->endWidth = 0.25f;
  line->startColor = line->endColor = {0, 1, 0, 1};
  line->SetPositionCount(2);
  line->SetPosition(0, {-1, -1, 5});
  line->SetPosition(1, {1, 1, 5});
  Steps(1);
  EXPECT_EQ(Pixel(16, 48), glm::ivec4(0, 255, 0, 255));  // on the diagonal
  EXPECT_EQ(Pixel(48, 48), glm::ivec4(0, 0, 0, 255));
  LogCapture log;
  line->SetPosition(5, {0, 0, 0});
  line->SetPositionCount(1 << 30);
  EXPECT_EQ(line->positionCount(), LineRenderer::kMaxPositions);
  EXPECT_TRUE(log.Contains("SetPosition index 5 out of bounds (2 points)"));
  EXPECT_TRUE(log.Contains("1073741824 points asked for"));
}

TEST_F(EffectsTest, ASortingGroupDrawsItsRenderersAsOne) {
  auto quad = [&](const char* name, glm::vec4 color, int order, float x) {
    SceneObject* o = Make(name, {x, 0, 5});
    auto* m = o->AddComponent<MeshRenderer>();
    m->SetSharedMaterial(std::make_shared<Material>("Unlit"));
    m->color = color;
    m->sortingOrder = order;
    return o;
  };
  // Red (order 5) and green (order 0) overlap in the middle; blue (order 1) overlaps green.
  SceneObject* group = Make("group");
  SceneObject* red = quad("red", {1, 0, 0, 1}, 5, -0.25f);
  SceneObject* green = quad("green", {0, 1, 0, 1}, 0, 0.25f);
  quad("blue", {0, 0, 1, 1}, 1, 0.5f);
  Steps(1);
  EXPECT_EQ(Pixel(32, 32), glm::ivec4(255, 0, 0, 255));
  EXPECT_EQ(Pixel(44, 32), glm::ivec4(0, 0, 255, 255));
  // In one group at order 2 both draw over blue, and red stays over green inside it.
  group->AddComponent<SortingGroup>()->sortingOrder = 2;
  red->transform()->SetParent(group->transform());
  green->transform()->SetParent(group->transform());
  Steps(1);
  EXPECT_EQ(Pixel(32, 32), glm::ivec4(255, 0, 0, 255));
  EXPECT_EQ(Pixel(44, 32), glm::ivec4(0, 255, 0, 255));
}

TEST_F(EffectsTest, AMaterialInstanceScrollsItsOwnTextureOnly) {
  // Left half red, right half blue.
  auto tex = std::make_shared<Texture2D>(4, 1, "halves");
  for (int x = 0; x < 4; ++x) tex->SetPixel(x, 0, x < 2 ? glm::vec4(1, 0, 0, 1) : glm::vec4(0, 0, 1, 1));
  auto shared = std::make_shared<Material>("Unlit", "banner");
  shared->SetMainTexture(tex);
  auto* a = Make("a", {0, 0.5f, 5})->AddComponent<MeshRenderer>();
  auto* b = Make("b", {0, -0.5f, 5})->AddComponent<MeshRenderer>();
  a->size = b->size = {2, 1};
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);
  auto mine = a->material();
  EXPECT_NE(mine, shared);
  EXPECT_EQ(a->material(), mine);  // made once
  EXPECT_EQ(mine->GetName(), "banner (Instance)");
  struct Case {
    glm::vec2 offset, scale;
    glm::ivec4 left, right;  // a's pixels at x 8 and x 40
  } cases[] = {
      {{0, 0}, {1, 1}, {255, 0, 0, 255}, {0, 0, 255, 255}},
      {{0.5f, 0}, {1, 1}, {0, 0, 255, 255}, {255, 0, 0, 255}},  // wrapped round
      {{-0.5f, 0}, {1, 1}, {0, 0, 255, 255}, {255, 0, 0, 255}},
      {{0, 0}, {2, 1}, {255, 0, 0, 255}, {255, 0, 0, 255}},  // twice across: red, blue, red, blue
  };
  for (const Case& c : cases) {
    mine->SetMainTextureOffset(c.offset);
    mine->SetMainTextureScale(c.scale);
    Steps(1);
    EXPECT_EQ(Pixel(8, 16), c.left) << c.offset.x << " " << c.scale.x;
    EXPECT_EQ(Pixel(40, 16), c.right) << c.offset.x << " " << c.scale.x;
    EXPECT_EQ(Pixel(8, 48), glm::ivec4(255, 0, 0, 255));  // b keeps the shared material
  }
  Destroy(a->sceneObject());
  Steps(1);
  EXPECT_TRUE(mine->IsDestroyed());
  EXPECT_FALSE(shared->IsDestroyed());
}

TEST_F(EffectsTest, ACameraWithATargetTextureDrawsIntoItAndNotOnTheScreen) {
  // A second camera sees a green quad and draws it into a 16×8 texture; the screen's camera
  // shows that texture on a quad of its own.
  SceneObject* far = Make("far", {100, 0, 0});
  auto* shot = far->AddComponent<Camera>();
  shot->orthographic = true;
  shot->orthographicSize = 1;
  shot->clearFlags = CameraClearFlags::SolidColor;
  shot->backgroundColor = {0, 0, 1, 1};
  shot->targetTexture = std::make_shared<Texture2D>(16, 8, "picture");
  auto* green = Make("green", {100, 0, 5})->AddComponent<MeshRenderer>();
  green->SetSharedMaterial(std::make_shared<Material>("Unlit"));
  green->color = {0, 1, 0, 1};
  auto* screen = Make("screen")->AddComponent<MeshRenderer>();
  screen->size = {2, 2};
  auto mat = std::make_shared<Material>("Unlit");
  mat->SetMainTexture(shot->targetTexture);
  screen->SetSharedMaterial(mat);
  Steps(1);
  // The texture: blue with the quad (a unit square of the 4×2 view) green in the middle.
  EXPECT_EQ(shot->targetTexture->GetPixel(8, 4), glm::vec4(0, 1, 0, 1));
  EXPECT_EQ(shot->targetTexture->GetPixel(1, 4), glm::vec4(0, 0, 1, 1));
  EXPECT_EQ(shot->pixelWidth(), 16);
  // The screen: the texture stretched over it, not the far camera's view drawn on top.
  EXPECT_EQ(Pixel(32, 32), glm::ivec4(0, 255, 0, 255));
  EXPECT_EQ(Pixel(2, 32), glm::ivec4(0, 0, 255, 255));
}

}  // namespace
