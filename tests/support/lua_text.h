#pragma once
// What a script left in a global, as Lua's tostring shows it.
#include "lua/compat.h"

#include <string>

namespace testing_support {

inline std::string GlobalText(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  std::string v = luaL_tolstring(L, -1, nullptr);
  lua_pop(L, 2);
  return v;
}

}  // namespace testing_support
