/*
 * Turns the target each frame by speed times frame time, which keeps the rate independent of the
 * frame rate.
 */
#include "match/rotat.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace Tessel {

void rotat::OnStart() {
  if (!rotatingobject) rotatingobject = sceneObject();
}

void rotat::OnUpdate() {
  if (!rotatingobject) return;
  engine::Transform* t = rotatingobject->transform();
  const float degrees = rotatspeed * engine::Time::deltaTime();
  // Multiplying on the right turns about the object's own z axis; -70 over 0.02 s gives -1.4
  // degrees.
  t->SetLocalRotation(t->localRotation() * glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)));
}

}  // namespace Tessel
