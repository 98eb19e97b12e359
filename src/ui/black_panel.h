#pragma once
// The black frame around the game on notched screens: fills the fixed layer root; with the
// notch flag it stops 55 canvas units below the top edge. Made at start-up from the built-in
// template "BlackPanel"; the scripts reach it through KvUtil.SetLiuHaiStat.
#include "framework/component_singleton.h"

namespace Tessel {

class BlackPanel : public ComponentSingleton<BlackPanel> {
 public:
  COVE_TYPE_NAME(BlackPanel)
  static constexpr float kNotchInset = 55.0f;

  // True: the top inset of the notch (offset max y = -55, offset min y = 0, x kept); false
  // changes nothing.
  void UpdateScreen(bool isLiuHai);

  void OnCreate() override;
};

template <class D>
void Describe(D& d, engine::Of<BlackPanel>) {
  d.template Base<engine::Component>("Component").template Method<&BlackPanel::UpdateScreen>("UpdateScreen");
}

}  // namespace Tessel

namespace KvUtil {
// Passes the notch flag to the black frame (nothing without one).
void SetLiuHaiStat(bool isLiuHai);
}  // namespace KvUtil
