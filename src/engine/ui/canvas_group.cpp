#include "engine/ui/canvas_group.h"

#include "engine/core/scene_object.h"

namespace engine {

namespace {

// Walks the enabled groups from the object up to the first that ignores its parents; stops
// early when `stop` says so. No allocation: the raycaster asks this for every graphic hit.
template <class F>
bool NoGroupStops(const SceneObject& object, F&& stops) {
  for (const Transform* t = object.transform(); t; t = t->parent()) {
    for (const auto& c : t->sceneObject()->components()) {
      auto* g = dynamic_cast<const CanvasGroup*>(c.get());
      if (!g || c->IsDestroyed() || !g->isActiveAndEnabled()) continue;
      if (stops(*g)) return false;
      if (g->ignoreParentGroups) return true;
    }
  }
  return true;
}

}  // namespace

bool CanvasGroup::BlocksRaycastsAt(const SceneObject& object) {
  return NoGroupStops(object, [](const CanvasGroup& g) { return !g.blocksRaycasts; });
}

bool CanvasGroup::InteractableAt(const SceneObject& object) {
  return NoGroupStops(object, [](const CanvasGroup& g) { return !g.interactable; });
}

}  // namespace engine
