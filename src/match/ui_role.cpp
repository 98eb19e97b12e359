/*
 * Takes the animator from its own object unless one is already assigned, and replays defAnimName
 * at each enable.
 */
#include "match/ui_role.h"

#include "engine/core/scene_object.h"

namespace Tessel {

void UIRole::OnCreate() {
  if (!m_animator) m_animator = sceneObject()->GetComponent<engine::Animator>();
}

void UIRole::OnEnable() {
  if (!defAnimName.empty() && m_animator) m_animator->Play(defAnimName);
}

}  // namespace Tessel
