#include "ui/fixed_root.h"

#include "engine/ui/rect_transform.h"
#include "framework/app_facade.h"
#include "framework/manager_name.h"
#include "ui/ui_manager.h"

namespace Tessel {

engine::RectTransform* FixedRoot() {
  auto* ui = AppFacade::Instance().GetManager<UIManager>(ManagerName::UI);
  if (!ui) return nullptr;
  // The widgets join the layer roots that exist: a second Init would add a second set of
  // roots above the first, and a popup could then be drawn under the loading screen.
  if (engine::RectTransform* root = ui->getSubRoot("UIFixedRoot")) return root;
  ui->Init();
  return ui->getSubRoot("UIFixedRoot");
}

bool ParentUnderFixedRoot(engine::Transform* t) {
  engine::RectTransform* root = FixedRoot();
  if (!root || !t) return false;
  t->SetParent(root, false);
  return true;
}

}  // namespace Tessel
