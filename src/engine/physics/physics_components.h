#pragma once
// Registers the collider types for object templates and copies.
namespace engine {
void RegisterPhysicsComponents();
}
