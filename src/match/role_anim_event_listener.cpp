/*
 * Matches an incoming event name against a table and passes its integer argument to the handler,
 * which calls the Lua function held for that event. It also reports how far a named animation has
 * played. The functions are held until they are replaced, RemoveListener runs or the component is
 * destroyed.
 */
#include "match/role_anim_event_listener.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "lua/function_call.h"

namespace Tessel {

void RoleAnimEventListener::OnCreate() {
  if (!m_animator) m_animator = sceneObject()->GetComponent<engine::Animator>();
}

void RoleAnimEventListener::Fire(const lua::Function& f, int index) {
  if (f) f.Call(index);
}

bool RoleAnimEventListener::OnMessage(std::string_view method, const engine::MessageArg& arg) {
  using Handler = void (RoleAnimEventListener::*)(int);
  // A new event needs a row here as well as its handler, or the name falls through to the false
  // return.
  static constexpr std::pair<std::string_view, Handler> kEvents[] = {
      {"OnMoveStart", &RoleAnimEventListener::OnMoveStart}, {"OnMoveEnd", &RoleAnimEventListener::OnMoveEnd},
      {"OnAttack", &RoleAnimEventListener::OnAttack},       {"OnAnimEnd", &RoleAnimEventListener::OnAnimEnd},
      {"OnAtkBreak", &RoleAnimEventListener::OnAtkBreak},
  };
  for (const auto& [name, handler] : kEvents) {
    if (name != method) continue;
    (this->*handler)(arg.AsInt());
    return true;
  }
  return false;
}

void RoleAnimEventListener::RemoveListener() {
  for (lua::Function* f : {&AnimEndCallBack, &AtkBreakCallBack, &BeHitCallBack, &MoveEndCallBack, &MoveStartCallBack})
    f->Reset();
}

float RoleAnimEventListener::GetCurAnimPram(const std::string& _animName, int layerIndex) {
  if (!m_animator) return -1;
  const std::vector<std::string> clips = m_animator->GetCurrentAnimatorClipNames(layerIndex);
  if (clips.empty()) return -1;
  // Stored before the name test, so it is updated even when the result is -1 for a different clip.
  _curAnimName = clips.front();
  // A substring match: "run" accepts "hero_run_01", and an empty name accepts whatever clip comes
  // first.
  if (_curAnimName.find(_animName) == std::string::npos) return -1;
  return m_animator->GetCurrentAnimatorStateInfo(layerIndex).normalizedTime;
}

void RoleAnimEventListener::OnDestroy() {
  engine::Log::Info("RoleAnimEventListener: '" + GetName() + "' destroyed, its callbacks released");
  RemoveListener();
}

}  // namespace Tessel
