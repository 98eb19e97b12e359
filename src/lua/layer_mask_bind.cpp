// LayerMask: layer names and numbers for the scripts (the engine's own layers and those the
// game declares in pack.json), so a script names "drop" instead of a number.
#include "engine/core/scene_object.h"
#include "lua/binder.h"

namespace lua::bind {

void LayerMaskType(State& s) {
  StaticClass(s, "LayerMask")
      .Static<&engine::Layers::NameToLayer>("NameToLayer")  // -1: no such layer
      .Static<&engine::Layers::LayerToName>("LayerToName");
}

}  // namespace lua::bind
