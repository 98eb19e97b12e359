// Object templates over arbitrary JSON text: the reader refuses what it cannot build, and
// what it accepts builds into a scene (and copies) and runs frames, drawn on a small
// screen, without crashing: particle systems, trails, animators and layouts with hostile
// values simulate as well as load. The fast parse gives the tree the object model's own
// parse gives, node kinds included.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/object_template.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/io/json_text.h"
#include "support/same_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::Engine* engine = [] {
    engine::EngineOptions o;
    o.platform.screenWidth = 64;
    o.platform.screenHeight = 64;
    return new engine::Engine(o);
  }();
  std::string text(reinterpret_cast<const char*>(data), size);
  if (engine::NulByteProblem(text).empty()) {
    const nlohmann::json fast = engine::ParseJsonTree<nlohmann::json>(text, false);
    const nlohmann::json model = nlohmann::json::parse(text, nullptr, false);
    if (fast.is_discarded() != model.is_discarded() ||
        (!fast.is_discarded() && !testing_support::SameJson(fast, model)))
      __builtin_trap();
  }
  std::string error;
  auto t = engine::ObjectTemplate::Parse(text, "Fuzz", &error);
  if (!t) return 0;
  engine::SceneObject* obj = t->Instantiate();
  if (obj) {
    engine::SceneObject* copy = engine::Instantiate(*obj);
    // Long and short frames: a long one takes many simulation steps at once.
    for (float dt : {0.016f, 0.5f, 0.0f, 3.0f}) engine->Step(dt);
    engine->DestroyImmediate(copy);
    engine->DestroyImmediate(obj);
    engine->Step(0.016f);
  }
  return 0;
}
