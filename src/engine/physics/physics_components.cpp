/*
 * Ties the collider names used in templates to their classes and to the members a template can
 * set; center and isTrigger come from the shared Collider base.
 */
#include "engine/physics/physics_components.h"

#include "engine/core/component_registry.h"
#include "engine/physics/collider.h"

namespace engine {

void RegisterPhysicsComponents(ComponentRegistry& r) {
  r.Register<BoxCollider>("BoxCollider")
      .Field<&Collider::center>("center")
      .Field<&Collider::isTrigger>("isTrigger")
      .Field<&BoxCollider::size>("size");
  r.Register<SphereCollider>("SphereCollider")
      .Field<&Collider::center>("center")
      .Field<&Collider::isTrigger>("isTrigger")
      .Field<&SphereCollider::radius>("radius");
}

}  // namespace engine
