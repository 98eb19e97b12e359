/*
 * Runs the engine's UI, audio and physics registrations and the scheduling one, then registers
 * UILoading itself, under the string by which the registry will know it.
 */
#include "app/component_types.h"

#include "engine/audio/audio_components.h"
#include "engine/content/component_registry.h"

#include "engine/physics/physics_components.h"
#include "engine/ui/ui_components.h"
#include "scheduling/scheduling_components.h"
#include "update/ui_loading.h"

namespace app {

void RegisterComponentTypes() {
  engine::RegisterUiComponents();
  engine::RegisterAudioComponents();
  engine::RegisterPhysicsComponents();
  RegisterSchedulingComponents();
  engine::ComponentRegistry::Get().Register<Tessel::UILoading>("UILoading");
}

}  // namespace app
