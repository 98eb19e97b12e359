#pragma once
// The per-frame driver of the scripts: each frame calls the global Lua functions
// Update(deltaTime, unscaledDeltaTime) and LateUpdate() when the scripts define them.
#include "engine/core/component.h"

namespace Tessel {

class LuaManager;

class LuaLooper : public engine::Component {
 public:
  COVE_TYPE_NAME(LuaLooper)
  void SetHost(LuaManager* host) { host_ = host; }
  void OnUpdate() override;
  void OnLateUpdate() override;

 private:
  LuaManager* host_ = nullptr;  // the host destroys its driver before it goes
};

}  // namespace Tessel
