// A frame of a busy match scene, headless at 1280x720 through a perspective camera: 2,000
// live particles (ten systems of 200, textured and fading), 20 trails circling, and 50
// animated fighters (an animator each, looping a clip that bobs, leans, squashes and tints
// the body sprite and fires three events a loop to a receiver), all on the virtual clock.
// Reported: the whole frame (update and render), the render step alone, and the update (the
// frame without the render step, as the difference of the two).
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "engine/content/material.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/core/engine.h"
#include "engine/render/screen_capture.h"
#include "engine/core/scene_object.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail.h"
#include "match/rotat.h"

namespace {

using namespace engine;

constexpr float kDt = 1.0f / 60.0f;

// The fighters' clip: a second's loop over the body, with the events a fight clip carries.
constexpr const char* kSwing = R"({"name": "swing", "length": 1.0, "loop": true,
  "events": [{"time": 0.1, "functionName": "OnMoveStart", "intParameter": 1},
             {"time": 0.5, "functionName": "OnAttack", "intParameter": 1},
             {"time": 0.9, "functionName": "OnAnimEnd", "intParameter": 1}],
  "curves": [
    {"path": "Body", "property": "localEulerAngles.z", "curve": {"keys": [[0, 0], [0.3, 12], [0.5, -20], [1, 0]]}},
    {"path": "Body", "property": "localPosition.y", "curve": {"keys": [[0, 0], [0.25, 0.2], [0.5, 0], [0.75, 0.2], [1, 0]]}},
    {"path": "Body", "property": "localScale.x", "curve": {"keys": [[0, 1], [0.5, 1.15], [1, 1]]}},
    {"path": "Body", "property": "localScale.y", "curve": {"keys": [[0, 1], [0.5, 0.9], [1, 1]]}},
    {"path": "Body", "property": "color.g", "curve": {"keys": [[0, 1], [0.5, 0.3], [1, 1]]}}]})";

// Hears the clip's events, as a fighter's listener would.
class EventCount : public Component {
 public:
  COVE_TYPE_NAME(EventCount)
  bool OnMessage(std::string_view, const MessageArg&) override {
    ++count;
    return true;
  }
  static inline int64_t count = 0;
};

std::shared_ptr<Texture2D> Dot(int size) {
  auto t = std::make_shared<Texture2D>(size, size, "dot");
  const float r = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - r, dy = static_cast<float>(y) + 0.5f - r;
      const float a = std::max(0.0f, 1.0f - (dx * dx + dy * dy) / (r * r));
      t->SetPixel(x, y, {1, 1, 1, a});
    }
  return t;
}

class MatchScene {
 public:
  MatchScene() : engine_(Options()) {
    Scene& scene = engine_.scene();
    SceneObject* cam = scene.Create("MatchCamera");
    cam->transform()->SetPosition({0, 1.5f, -10});
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 50;
    camera->clearFlags = CameraClearFlags::SolidColor;
    auto dot = std::make_shared<Material>("Particles/Additive", "spark");
    dot->SetMainTexture(Dot(32));
    dot->SetColor("_TintColor", {0.5f, 0.4f, 0.2f, 0.5f});
    for (int i = 0; i < 10; ++i) {
      SceneObject* fx = scene.Create("fx" + std::to_string(i));
      fx->transform()->SetPosition({-6.0f + 1.3f * static_cast<float>(i), 0, 2});
      auto* p = fx->AddComponent<ParticleSystem>();
      p->SetMaxParticles(200);
      p->startLifetime = 2;
      p->rateOverTime = 150;  // more than the cap keeps it full
      p->startSpeed = MinMax(0.5f, 2.0f);
      p->startSize = MinMax(0.1f, 0.3f);
      p->gravityModifier = 0.05f;
      p->colorOverLifetime = {{1, 1, 1, 1}, {1, 1, 1, 0}};
      fx->AddComponent<ParticleSystemRenderer>()->SetSharedMaterial(dot);
      systems_.push_back(p);
    }
    auto trailMat = std::make_shared<Material>("Unlit", "trail");
    for (int i = 0; i < 20; ++i) {
      SceneObject* arm = scene.Create("arm" + std::to_string(i));
      arm->transform()->SetPosition({-5.0f + 0.5f * static_cast<float>(i), 2, 1});
      arm->AddComponent<Tessel::rotat>()->rotatspeed = 180.0f + 10.0f * static_cast<float>(i);
      SceneObject* tip = scene.Create("tip");
      tip->transform()->SetParent(arm->transform(), false);
      tip->transform()->SetLocalPosition({0.8f, 0, 0});
      auto* t = tip->AddComponent<TrailRenderer>();
      t->time = 0.5f;
      t->minVertexDistance = 0.05f;
      t->startWidth = 0.15f;
      t->SetSharedMaterial(trailMat);
    }
    auto body = Sprite::Create(Dot(64), Rect(0, 0, 64, 64), {0.5f, 0.5f});
    AnimationClip swing;
    AnimationClip::FromJson(nlohmann::json::parse(kSwing), swing);
    for (int i = 0; i < 50; ++i) {
      SceneObject* actor = scene.Create("actor" + std::to_string(i));
      actor->transform()->SetPosition(
          {-6.0f + 0.25f * static_cast<float>(i), -1.5f + 0.05f * static_cast<float>(i % 7), 0});
      SceneObject* sprite = scene.Create("Body");
      sprite->transform()->SetParent(actor->transform(), false);
      sprite->AddComponent<SpriteRenderer>()->SetSprite(body);
      actor->AddComponent<EventCount>();
      auto* animator = actor->AddComponent<Animator>();
      animator->clips = {swing};
      animator->layers = {AnimatorLayer{"Base Layer", "swing", {AnimatorState{"swing", "", 1}}}};
      animator->Play("swing", 0, static_cast<float>(i) / 50.0f);  // out of step with each other
    }
    for (int i = 0; i < 180; ++i) engine_.Step(kDt);  // particles and trails at full count
  }
  static EngineOptions Options() {
    EngineOptions o;
    o.platform.screenWidth = 1280;
    o.platform.screenHeight = 720;
    return o;
  }
  int LiveParticles() const {
    int n = 0;
    for (auto* p : systems_) n += p->particleCount();
    return n;
  }
  Engine& engine() { return engine_; }

 private:
  Engine engine_;
  std::vector<ParticleSystem*> systems_;
};

void BM_MatchFrame(benchmark::State& state) {
  MatchScene scene;
  const int64_t events = EventCount::count;
  // Each frame read, as a window shows it: headless, nothing is drawn that nobody reads.
  for (auto _ : state) {
    scene.engine().Step(kDt);
    benchmark::DoNotOptimize(engine::ScreenFrameBuffer().rgba.data());
  }
  state.counters["particles"] = scene.LiveParticles();
  state.counters["events/frame"] =
      static_cast<double>(EventCount::count - events) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MatchFrame)->Unit(benchmark::kMillisecond);

void BM_MatchRenderOnly(benchmark::State& state) {
  MatchScene scene;
  for (auto _ : state) RenderSystem::RenderFrame();
  state.counters["particles"] = scene.LiveParticles();
}
BENCHMARK(BM_MatchRenderOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
