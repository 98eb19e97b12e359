/*
 * Puts the overlay under the fixed root when it is created, resets its local position and scale
 * there, and shows or hides it through the object's active state.
 */
#include "ui/loading.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "ui/fixed_root.h"

namespace Tessel {

void Loading::OnCreate() {
  ComponentSingleton<Loading>::OnCreate();
  ParentUnderFixedRoot(transform());
  transform()->SetLocalPosition({0, 0, 0});
  transform()->SetLocalScale({1, 1, 1});
}

void Loading::Show() { sceneObject()->SetActive(true); }
void Loading::Hide() { sceneObject()->SetActive(false); }

}  // namespace Tessel
