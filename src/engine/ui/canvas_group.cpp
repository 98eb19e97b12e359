#include "engine/ui/canvas_group.h"

#include "engine/core/scene_object.h"

namespace engine {

bool CanvasGroup::BlocksRaycastsAt(const SceneObject& object) {
  for (const Transform* t = object.transform(); t; t = t->parent()) {
    for (CanvasGroup* g : t->sceneObject()->GetComponents<CanvasGroup>()) {
      if (!g->isActiveAndEnabled()) continue;
      if (!g->blocksRaycasts) return false;
      if (g->ignoreParentGroups) return true;
    }
  }
  return true;
}

bool CanvasGroup::InteractableAt(const SceneObject& object) {
  for (const Transform* t = object.transform(); t; t = t->parent()) {
    for (CanvasGroup* g : t->sceneObject()->GetComponents<CanvasGroup>()) {
      if (!g->isActiveAndEnabled()) continue;
      if (!g->interactable) return false;
      if (g->ignoreParentGroups) return true;
    }
  }
  return true;
}

}  // namespace engine
