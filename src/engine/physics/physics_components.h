#pragma once
// The collider types ("BoxCollider", "SphereCollider") of object templates and copies: part
// of the engine's built-in types (built_in_components.cpp).
namespace engine {
class ComponentRegistry;
void RegisterPhysicsComponents(ComponentRegistry& registry);
}  // namespace engine
