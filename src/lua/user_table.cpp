#include "lua/user_table.h"

namespace lua {

namespace {

// Lua 5.4: userdata -> its table. LuaJIT: the set of tables made here (an environment made
// elsewhere, such as the globals a userdata starts with, is not one).
const char kUserTablesKey = 0;

void PushRegistryTable(lua_State* L) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kUserTablesKey) == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kUserTablesKey);
}

}  // namespace

void PushUserTable(lua_State* L, int idx, bool create) {
  idx = lua_absindex(L, idx);
  PushRegistryTable(L);
#if COVE_LUAJIT
  lua_getfenv(L, idx);
  lua_pushvalue(L, -1);
  const bool ours = lua_rawget(L, -3) == LUA_TBOOLEAN;
  lua_pop(L, 1);
  if (ours) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  if (!create) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_pushboolean(L, 1);
  lua_rawset(L, -4);
  lua_pushvalue(L, -1);
  lua_setfenv(L, idx);
#else
  lua_pushvalue(L, idx);
  if (lua_rawget(L, -2) == LUA_TTABLE) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  if (!create) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  lua_newtable(L);
  lua_pushvalue(L, idx);
  lua_pushvalue(L, -2);
  lua_rawset(L, -4);
#endif
  lua_remove(L, -2);
}

}  // namespace lua
