#pragma once
// What a script left in a global, as Lua's tostring shows it, and numbers as the runtime
// the shell was built on prints them.
#include "lua/compat.h"

#include <cctype>
#include <string>
#include <string_view>

namespace testing_support {

inline std::string GlobalText(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  std::string v = luaL_tolstring(L, -1, nullptr);
  lua_pop(L, 2);
  return v;
}

// A text as this runtime prints the numbers in it. Tests write Lua 5.4's text, where a float
// with a whole value prints as "3.0"; LuaJIT's numbers have no integer subtype and print it
// as "3". Every ".0" right after a digit and before a non-digit goes on LuaJIT.
inline std::string AsPrinted(std::string_view lua54) {
  std::string out(lua54);
  if (!lua::kLuaJit) return out;
  out.clear();
  for (size_t i = 0; i < lua54.size(); ++i) {
    const bool wholeFloat = lua54[i] == '.' && i > 0 && std::isdigit(static_cast<unsigned char>(lua54[i - 1])) &&
                            i + 1 < lua54.size() && lua54[i + 1] == '0' &&
                            (i + 2 == lua54.size() || !std::isdigit(static_cast<unsigned char>(lua54[i + 2])));
    if (wholeFloat)
      ++i;
    else
      out += lua54[i];
  }
  return out;
}

// Lua that defines GcSentinel(fn): a value whose collection calls fn, on both runtimes
// (LuaJIT runs __gc of userdata only; Lua 5.4 has no newproxy).
inline constexpr const char* kGcSentinelLua = R"(
  function GcSentinel(onCollect)
    if newproxy then
      local p = newproxy(true)
      getmetatable(p).__gc = onCollect
      return p
    end
    return setmetatable({}, {__gc = onCollect})
  end
)";

}  // namespace testing_support
