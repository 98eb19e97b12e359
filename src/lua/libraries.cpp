#include "lua/libraries.h"

#include <string>
#include <string_view>

#ifndef COVE_LUA_PROGRAM_ACCESS
#define COVE_LUA_PROGRAM_ACCESS 0
#endif

namespace lua {

void OpenStandardLibraries(lua_State* L, Libraries which) {
  luaL_openlibs(L);
  if (which == Libraries::Full || COVE_LUA_PROGRAM_ACCESS) return;
  // Removed from the library tables themselves (package.loaded holds the same tables), so
  // no other path reaches them. The C module searcher is never installed: the state's
  // searchers load scripts from the host's roots only.
  for (std::string_view entry : kProgramAccess) {
    const size_t dot = entry.find('.');
    const std::string table(entry.substr(0, dot)), field(entry.substr(dot + 1));
    if (lua_getglobal(L, table.c_str()) == LUA_TTABLE) {
      lua_pushnil(L);
      lua_setfield(L, -2, field.c_str());
    }
    lua_pop(L, 1);
  }
  // LuaJIT's ffi calls any C function and reads any address: native code by another name.
  if (kLuaJit) {
    lua_getglobal(L, "package");
    for (const char* table : {"preload", "loaded"}) {
      lua_getfield(L, -1, table);
      lua_pushnil(L);
      lua_setfield(L, -2, "ffi");
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
}

}  // namespace lua
