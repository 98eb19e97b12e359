#pragma once
// A character shown in a panel: whenever it is enabled it plays its default state.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/animator.h"

namespace Tessel {

class UIRole : public engine::Component {
 public:
  COVE_TYPE_NAME(UIRole)

  std::string defAnimName;
  engine::Ref<engine::Animator> m_animator;

  // Stored for the next time the component is enabled.
  void SetDefAnim(const std::string& _name) { defAnimName = _name; }

  void OnCreate() override;
  void OnEnable() override;
};

template <class D>
void Describe(D& d, engine::Of<UIRole>) {
  d.template Base<engine::Component>("Component")
      .template Field<&UIRole::defAnimName>("defAnimName")
      .template Reference<&UIRole::m_animator>("m_animator")
      .template Method<&UIRole::SetDefAnim>("SetDefAnim");
}

}  // namespace Tessel
