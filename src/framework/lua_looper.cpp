#include "framework/lua_looper.h"

#include "engine/core/engine.h"
#include "framework/lua_manager.h"

namespace Tessel {

namespace {

// A raw global lookup: cheap enough to do every frame, scripts may define the functions
// late, and it runs outside any protected call, so a script's __index on the globals (a
// strict-globals guard that raises) must not be reached from here.
void CallGlobal(LuaManager* host, const char* name, int nargs, const float* args) {
  if (!host || !host->state()) return;
  lua::State& s = *host->state();
  lua_State* L = s.L();
  lua_pushglobaltable(L);
  lua_pushstring(L, name);
  if (lua_rawget(L, -2) != LUA_TFUNCTION) {
    lua_pop(L, 2);
    return;
  }
  lua_remove(L, -2);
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
