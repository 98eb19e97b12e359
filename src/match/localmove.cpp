/*
 * Records both starting places in OnStart and computes the layer's place from them each frame, so
 * rounding errors do not build up.
 */
#include "match/localmove.h"

namespace Tessel {

void Localmove::OnStart() {
  const glm::vec3 own = transform()->localPosition();
  initialPosition_B = own.x;
  initialPosition_D = own.y;
  if (engine::Transform* t = Targettransform.Get()) {
    initialPosition_A = t->localPosition().x;
    initialPosition_C = t->localPosition().y;
  }
}

void Localmove::OnUpdate() {
  engine::Transform* t = Targettransform.Get();
  if (!t) return;
  const glm::vec3 target = t->localPosition();
  const glm::vec3 own = transform()->localPosition();
  // With xspeed 0.5, an own start of 1 and a target gone from 2 to 6, x becomes 1 - 0.5 * (2 - 6)
  // = 3.
  transform()->SetLocalPosition({initialPosition_B - xspeed * (initialPosition_A - target.x),
                                 initialPosition_D - yspeed * (initialPosition_C - target.y), own.z});
}

}  // namespace Tessel
