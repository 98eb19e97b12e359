/*
 * Fits the black frame to the fixed layer root when it is created, then pulls in its top edge when
 * SetLiuHaiStat passes on a notch.
 */
#include "ui/black_panel.h"

#include "engine/ui/rect_transform.h"
#include "ui/fixed_root.h"

namespace Tessel {

void BlackPanel::OnCreate() {
  ComponentSingleton<BlackPanel>::OnCreate();
  ParentUnderFixedRoot(transform());
  if (auto* rt = dynamic_cast<engine::RectTransform*>(transform())) {
    // Scale and offsets are relative to the parent, so they are set after the parenting.
    rt->SetLocalScale({1, 1, 1});
    rt->SetOffsetMin({0, 0});
    rt->SetOffsetMax({0, 0});
  }
}

void BlackPanel::UpdateScreen(bool isLiuHai) {
  if (!isLiuHai) return;
  auto* rt = dynamic_cast<engine::RectTransform*>(transform());
  if (!rt) return;
  rt->SetOffsetMax({rt->offsetMax().x, -kNotchInset});
  rt->SetOffsetMin({rt->offsetMin().x, 0});
}

}  // namespace Tessel

namespace KvUtil {

void SetLiuHaiStat(bool isLiuHai) {
  if (auto* panel = Tessel::BlackPanel::Instance()) panel->UpdateScreen(isLiuHai);
}

}  // namespace KvUtil
