#pragma once
// Registers the animator and the legacy animation component for object templates.
namespace engine {
class ComponentRegistry;
void RegisterAnimationComponents(ComponentRegistry& registry);
}  // namespace engine
