#pragma once
// 64-bit integers (ids, sizes, ByteBuffer longs) to and from the scripts, one rule on both
// runtimes: a value the runtime's numbers hold exactly travels as a number; one beyond them
// travels as its decimal digits ("9007199254740993"), which every 64-bit parameter takes back.
// On Lua 5.4 that is only a uint64 past math.maxinteger; on LuaJIT, whose numbers are
// doubles, anything past ±(2^53 - 1).
#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>
#include <type_traits>

#include "lua/compat.h"

namespace lua {

template <class T>
void PushInteger64(lua_State* L, T v) {
  static_assert(std::is_integral_v<T>);
  if (IntegerFits(v)) {
    lua_pushinteger(L, static_cast<lua_Integer>(v));
    return;
  }
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
  lua_pushlstring(L, digits, static_cast<size_t>(end - digits));
}

// A string of decimal digits (a leading '-' for a signed T) that fits T, as a whole.
template <class T>
bool DigitsToInteger(lua_State* L, int idx, T& out) {
  static_assert(std::is_integral_v<T>);
  if (lua_type(L, idx) != LUA_TSTRING) return false;
  size_t n = 0;
  const char* s = lua_tolstring(L, idx, &n);
  auto [end, ec] = std::from_chars(s, s + n, out);
  return n > 0 && ec == std::errc() && end == s + n;
}

// Why a whole number past the exact range was refused (LuaJIT only), for messages.
inline std::string InexactIntegerText(lua_State* L, int idx) {
  return std::string(lua_tostring(L, idx)) +
         " is past +-2^53, where LuaJIT's numbers stop being exact (pass it as a string of digits)";
}

}  // namespace lua
