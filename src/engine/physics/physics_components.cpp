/*
 * Registers the box and sphere colliders with the component registry it is given.
 */
#include "engine/physics/physics_components.h"

#include "engine/core/component_registry.h"
#include "engine/physics/collider.h"

namespace engine {

void RegisterPhysicsComponents(ComponentRegistry& r) {
  r.Register<BoxCollider>();
  r.Register<SphereCollider>();
}

}  // namespace engine
