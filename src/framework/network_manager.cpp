#include "framework/network_manager.h"

#include "lua/compat.h"

#include "framework/lua_manager.h"
#include "framework/util.h"

namespace Tessel {

namespace {

int TdrDataPath(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  return 1;
}

}  // namespace

int OpenTdr(lua_State* L, const std::string& dataPath) {
  lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  // The sessions and protocols are bound into the module with the scripts' classes; this
  // adds where the game's data is. A state bound without them gets a module of its own.
  lua_pushstring(L, "tdr");
  if (lua_rawget(L, -2) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_createtable(L, 0, 3);
  }
  lua_pushlstring(L, dataPath.data(), dataPath.size());
  lua_setfield(L, -2, "DataPath");
  lua_pushlstring(L, dataPath.data(), dataPath.size());
  lua_pushcclosure(L, TdrDataPath, 1);
  lua_setfield(L, -2, "GetDataPath");
  lua_pushstring(L, "1.0");
  lua_setfield(L, -2, "Version");
  // Raw: this runs outside a protected call, and a script may have given package.loaded
  // a metatable.
  lua_pushstring(L, "tdr");
  lua_pushvalue(L, -2);
  lua_rawset(L, -4);
  lua_remove(L, -2);
  return 1;
}

void NetworkManager::OnInit() {
  LuaManager* host = LuaManager::Instance();
  if (!host || !host->state()) return;
  OpenTdr(host->state()->L(), Util::DataPath());
  // OpenTdr leaves its table on the stack; package.loaded keeps it alive after this pop.
  lua_pop(host->state()->L(), 1);
  Util::CallMethod("Network", "Start");
}

// The scripts' module says goodbye first (it may still send), then every session ends.
void NetworkManager::Unload() {
  Util::CallMethod("Network", "Unload");
  LuaManager* host = LuaManager::Instance();
  if (!host || !host->state()) return;
  lua_State* L = host->state()->L();
  lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  lua_pushstring(L, "tdr");
  if (lua_rawget(L, -2) == LUA_TTABLE) {
    lua_pushstring(L, "CloseAll");
    if (lua_rawget(L, -2) == LUA_TFUNCTION)
      host->state()->PCall(0, 0);
    else
      lua_pop(L, 1);
  }
  lua_pop(L, 2);
}

}  // namespace Tessel
