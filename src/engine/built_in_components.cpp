// The top of the engine: what every component registry starts with (component_registry.h).
#include "engine/audio/audio_components.h"
#include "engine/core/component_registry.h"
#include "engine/render/render_components.h"

namespace engine {

void RegisterBuiltInComponents(ComponentRegistry& registry) {
  RegisterAudioComponents(registry);
  RegisterRenderComponents(registry);
}

}  // namespace engine
