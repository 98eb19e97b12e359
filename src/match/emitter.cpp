/*
 * A mover once found is kept; a failed lookup is repeated at the next enable.
 */
#include "match/emitter.h"

#include "engine/core/scene_object.h"

namespace Tessel {

void Emitter::OnEnable() {
  if (!SPM) SPM = sceneObject()->GetComponent<WaypointMover>();
  if (SPM) SPM->StartMove();
}

}  // namespace Tessel
