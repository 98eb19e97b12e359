// Object templates over arbitrary JSON text: the reader refuses what it cannot build, and
// what it accepts builds into a scene (and copies) without crashing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/content/object_template.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::Engine* engine = new engine::Engine();
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto t = engine::ObjectTemplate::Parse(text, "Fuzz", &error);
  if (!t) return 0;
  engine::SceneObject* obj = t->Instantiate();
  if (obj) {
    engine::SceneObject* copy = engine::Instantiate(*obj);
    engine->DestroyImmediate(copy);
    engine->DestroyImmediate(obj);
  }
  return 0;
}
