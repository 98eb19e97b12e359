#include "scheduling/delay.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace {

// Every object of the hierarchy gets the flag, children first, so that showing the root
// again shows them all at once.
void SetActiveRecursively(engine::SceneObject* object, bool active) {
  for (engine::Transform* child : object->transform()->children()) SetActiveRecursively(child->sceneObject(), active);
  object->SetActive(active);
}

}  // namespace

void Delay::OnStart() {
  engine::SceneObject* object = sceneObject();
  if (!object) return;
  SetActiveRecursively(object, false);
  // The delayed call is bound to the component's life, not to the object being active.
  Invoke("DelayFunc", delayTime, [this] { DelayFunc(); });
}

void Delay::DelayFunc() {
  if (engine::SceneObject* object = sceneObject()) SetActiveRecursively(object, true);
}
