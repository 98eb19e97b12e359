// The top of the engine: what every component registry starts with (component_registry.h).
// Every component type of the engine's own folders is built in: templates and copies may name
// any of them in any program, as they may name Transform. The shell registers only its own
// subsystems' types (shell::RegisterComponentTypes).
#include "engine/audio/audio_components.h"
#include "engine/core/component_registry.h"
#include "engine/physics/physics_components.h"
#include "engine/render/animation_components.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_components.h"

namespace engine {

void RegisterBuiltInComponents(ComponentRegistry& registry) {
  RegisterAudioComponents(registry);
  RegisterRenderComponents(registry);
  RegisterAnimationComponents(registry);
  RegisterPhysicsComponents(registry);
  RegisterUiComponents(registry);
}

}  // namespace engine
