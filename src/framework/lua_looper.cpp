#include "framework/lua_looper.h"

#include "engine/core/engine.h"
#include "framework/lua_manager.h"

namespace Tessel {

namespace {

// A raw global lookup: cheap enough to do every frame, and scripts may define the
// functions late.
void CallGlobal(LuaManager* host, const char* name, int nargs, const float* args) {
  if (!host || !host->state()) return;
  lua::State& s = *host->state();
  lua_State* L = s.L();
  if (lua_getglobal(L, name) != LUA_TFUNCTION) {
    lua_pop(L, 1);
    return;
  }
  for (int i = 0; i < nargs; ++i) lua_pushnumber(L, args[i]);
  s.PCall(nargs, 0);
}

}  // namespace

void LuaLooper::OnUpdate() {
  const auto& t = engine::Engine::Get().time();
  float args[2] = {static_cast<float>(t.deltaTime), static_cast<float>(t.unscaledDeltaTime)};
  CallGlobal(host_, "Update", 2, args);
}

void LuaLooper::OnLateUpdate() { CallGlobal(host_, "LateUpdate", 0, nullptr); }

}  // namespace Tessel
