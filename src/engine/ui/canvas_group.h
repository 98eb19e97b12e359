#pragma once
// A canvas group: alpha, interactable and raycast blocking for a whole subtree. A group
// that ignores its parents' groups stops the walk upwards.
#include "engine/core/component.h"

namespace engine {

class SceneObject;

class CanvasGroup : public Component {
 public:
  COVE_TYPE_NAME(CanvasGroup)
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // Whether the groups at and above the object let the pointer reach it / let it be used.
  static bool BlocksRaycastsAt(const SceneObject& object);
  static bool InteractableAt(const SceneObject& object);
};

template <class D>
void Describe(D& d, Of<CanvasGroup>) {
  d.template Base<Component>("Component")
      .template Field<&CanvasGroup::alpha>("alpha")
      .template Field<&CanvasGroup::interactable>("interactable")
      .template Field<&CanvasGroup::blocksRaycasts>("blocksRaycasts")
      .template Field<&CanvasGroup::ignoreParentGroups>("ignoreParentGroups");
}

}  // namespace engine
