#pragma once
// Relays a character's animation events to the scripts: the clips call OnMoveStart,
// OnMoveEnd, OnAttack, OnAnimEnd and OnAtkBreak by name with an index, and each calls the Lua
// function registered for it (OnAttack the one of RegisterBeHit). Registering again releases
// the function held before; an event with no function does nothing.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/animator.h"
#include "lua/ref.h"

namespace Tessel {

class RoleAnimEventListener : public engine::Component {
 public:
  COVE_TYPE_NAME(RoleAnimEventListener)

  engine::Ref<engine::Animator> m_animator;
  std::string _curAnimName;
  lua::Function AnimEndCallBack, AtkBreakCallBack, BeHitCallBack, MoveEndCallBack, MoveStartCallBack;

  // Assigning drops this slot's hold on the previous function (released when no one else holds it).
  void RegisterMoveStart(lua::Function callback) { MoveStartCallBack = std::move(callback); }
  void RegisterMoveEnd(lua::Function callback) { MoveEndCallBack = std::move(callback); }
  void RegisterBeHit(lua::Function callback) { BeHitCallBack = std::move(callback); }
  void RegisterAnimEnd(lua::Function callback) { AnimEndCallBack = std::move(callback); }
  void RegisterAtkBreak(lua::Function callback) { AtkBreakCallBack = std::move(callback); }

  void OnMoveStart(int index) { Fire(MoveStartCallBack, index); }
  void OnMoveEnd(int index) { Fire(MoveEndCallBack, index); }
  void OnAttack(int index) { Fire(BeHitCallBack, index); }
  void OnAnimEnd(int index) { Fire(AnimEndCallBack, index); }
  void OnAtkBreak(int index) { Fire(AtkBreakCallBack, index); }

  void RemoveListener();
  // The normalised time of the layer's current state while the first clip playing on it has
  // `_animName` in its name; -1 otherwise (or without an animator).
  float GetCurAnimPram(const std::string& _animName, int layerIndex);

  bool OnMessage(std::string_view method, const engine::MessageArg& arg) override;
  void OnCreate() override;
  void OnDestroy() override;

 private:
  static void Fire(const lua::Function& f, int index);
};

template <class D>
void Describe(D& d, engine::Of<RoleAnimEventListener>) {
  d.template Base<engine::Component>("Component")
      .template Reference<&RoleAnimEventListener::m_animator>("m_animator")
      .template Method<&RoleAnimEventListener::RegisterMoveStart>("RegisterMoveStart")
      .template Method<&RoleAnimEventListener::RegisterMoveEnd>("RegisterMoveEnd")
      .template Method<&RoleAnimEventListener::RegisterBeHit>("RegisterBeHit")
      .template Method<&RoleAnimEventListener::RegisterAnimEnd>("RegisterAnimEnd")
      .template Method<&RoleAnimEventListener::RegisterAtkBreak>("RegisterAtkBreak")
      .template Method<&RoleAnimEventListener::OnMoveStart>("OnMoveStart")
      .template Method<&RoleAnimEventListener::OnMoveEnd>("OnMoveEnd")
      .template Method<&RoleAnimEventListener::OnAttack>("OnAttack")
      .template Method<&RoleAnimEventListener::OnAnimEnd>("OnAnimEnd")
      .template Method<&RoleAnimEventListener::OnAtkBreak>("OnAtkBreak")
      .template Method<&RoleAnimEventListener::RemoveListener>("RemoveListener")
      .template Method<&RoleAnimEventListener::GetCurAnimPram>("GetCurAnimPram");
}

}  // namespace Tessel
