#pragma once
// The world-space renderers, cameras and effects as template component types.
#include "engine/core/component_registry.h"

namespace engine {

void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace engine
