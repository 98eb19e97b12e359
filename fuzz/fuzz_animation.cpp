// Animation curves and clips over arbitrary JSON text: the readers refuse what is not a curve
// or a clip, and what they accept evaluates, samples and fires its events without crashing,
// at any time (negative, huge, NaN) and under every wrap mode.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/animation_clip.h"
#include "engine/render/clip_player.h"
#include "engine/render/curve.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::Engine* engine = [] {
    engine::Log::SetConsoleLevel(engine::LogLevel::Off);
    return new engine::Engine();
  }();
  nlohmann::json j = nlohmann::json::parse(reinterpret_cast<const char*>(data),
                                           reinterpret_cast<const char*>(data) + size, nullptr, false);
  if (j.is_discarded()) return 0;
  const float times[] = {-1e9f, -1.5f, 0.0f, 0.37f, 1.0f, 2.5f, 1e9f, std::numeric_limits<float>::quiet_NaN()};
  engine::AnimationCurve curve;
  std::string error;
  if (engine::AnimationCurve::FromJson(j, curve, &error))
    for (float t : times) (void)curve.Evaluate(t);
  engine::AnimationClip clip;
  if (!engine::AnimationClip::FromJson(j, clip, &error)) return 0;
  engine::SceneObject* root = engine->scene().Create("Fuzz");
  engine->scene().Create("Child", root->transform());
  engine::ClipPlayer player;
  player.Bind(root, &clip);
  for (auto wrap : {engine::WrapMode::Once, engine::WrapMode::Loop, engine::WrapMode::PingPong}) {
    double previous = 0;
    for (float t : times) {
      player.Sample(engine::ClipPlayer::ClipTime(clip, t, wrap));
      player.FireEvents(previous, t, previous == 0, wrap);
      previous = t;
    }
  }
  engine->DestroyImmediate(root);
  return 0;
}
