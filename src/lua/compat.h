#pragma once
// The Lua runtime behind one API. The shell builds on Lua 5.4 or on LuaJIT 2.1
// (-DCOVE_LUA=5.4 | luajit); every file that talks to Lua includes this header instead of
// <lua.hpp> and writes the Lua 5.4 calls it needs. On LuaJIT (the Lua 5.1 API with a few
// 5.2 additions) the calls below are given the 5.4 meaning: the getters return the type they
// pushed, lengths, absolute indices, the globals table, user data, light keys in the
// registry, luaL_tolstring, luaL_requiref, and integers with their 5.4 exactness (a number
// converts to an integer only when it is whole and fits, never by truncation).
//
// What differs beyond the API stays in src/lua, behind lua::kLuaJit: the state's back
// pointer (state.cpp), resuming coroutines and the stop hook (state.cpp, coroutines.cpp),
// the libraries each runtime opens (libraries.cpp, state.cpp) and 64-bit integers, which
// LuaJIT's numbers (doubles) hold exactly only up to 2^53 (IntegerFits below, stack.h).
#include <lua.hpp>

#include <cxxabi.h>

#include <cmath>
#include <cstdint>
#include <type_traits>

#if LUA_VERSION_NUM == 501 && defined(LUAJIT_VERSION)
#define COVE_LUAJIT 1
#elif LUA_VERSION_NUM == 504
#define COVE_LUAJIT 0
#else
#error "cove builds on Lua 5.4 or on LuaJIT 2.1"
#endif

namespace lua {

inline constexpr bool kLuaJit = COVE_LUAJIT;
// The runtime's name in messages and test reasons.
inline constexpr const char* kRuntimeName = COVE_LUAJIT ? "LuaJIT 2.1" : "Lua 5.4";

// The widest whole number every Lua number of this runtime holds exactly: LuaJIT's numbers
// are doubles, so 2^53 - 1 (2^53 + 1 already reads back as 2^53); Lua 5.4 has 64-bit
// integers.
inline constexpr int64_t kMaxExactInteger = COVE_LUAJIT ? (int64_t{1} << 53) - 1 : INT64_MAX;
inline constexpr int64_t kMinExactInteger = COVE_LUAJIT ? -kMaxExactInteger : INT64_MIN;
// Inside a catch (...): whether what was caught is a Lua error on its way to its lua_pcall,
// which must be rethrown. LuaJIT raises errors as foreign exceptions that unwind C++ frames
// (their destructors run); Lua 5.4 jumps over C++ frames and never reaches a catch.
inline bool CaughtLuaError() {
#if COVE_LUAJIT
  return abi::__cxa_current_exception_type() == nullptr;
#else
  return false;
#endif
}

template <class T>
constexpr bool IntegerFits(T v) {
  if constexpr (std::is_signed_v<T>)
    return v >= kMinExactInteger && v <= kMaxExactInteger;
  else
    return static_cast<uint64_t>(v) <= static_cast<uint64_t>(kMaxExactInteger);
}

}  // namespace lua

#if COVE_LUAJIT

typedef size_t lua_Unsigned;
#define LUA_LOADED_TABLE "_LOADED"
#define LUA_PRELOAD_TABLE "_PRELOAD"

inline int lua_absindex(lua_State* L, int idx) {
  return idx > 0 || idx <= LUA_REGISTRYINDEX ? idx : lua_gettop(L) + idx + 1;
}
inline size_t lua_rawlen(lua_State* L, int idx) { return lua_objlen(L, idx); }
inline void lua_pushglobaltable(lua_State* L) { lua_pushvalue(L, LUA_GLOBALSINDEX); }
// Userdata without user values (the shell's boxes need none).
inline void* lua_newuserdatauv(lua_State* L, size_t size, int /*nuvalue, always 0 here*/) {
  return lua_newuserdata(L, size);
}
inline int lua_gc(lua_State* L, int what) { return lua_gc(L, what, 0); }

namespace lua::compat {

inline int GetField(lua_State* L, int idx, const char* k) {
  (lua_getfield)(L, idx, k);
  return lua_type(L, -1);
}
inline int GetTable(lua_State* L, int idx) {
  (lua_gettable)(L, idx);
  return lua_type(L, -1);
}
inline int RawGet(lua_State* L, int idx) {
  (lua_rawget)(L, idx);
  return lua_type(L, -1);
}
inline int RawGetI(lua_State* L, int idx, lua_Integer n) {
  (lua_rawgeti)(L, idx, static_cast<int>(n));
  return lua_type(L, -1);
}
inline void RawSetI(lua_State* L, int idx, lua_Integer n) { (lua_rawseti)(L, idx, static_cast<int>(n)); }

// As Lua 5.4: a number (or a numeric string) converts when it is whole and in range.
inline lua_Integer ToIntegerX(lua_State* L, int idx, int* isnum) {
  int ok = 0;
  const lua_Number n = lua_tonumberx(L, idx, &ok);
  ok = ok && n == std::floor(n) && n >= -0x1p63 && n < 0x1p63;
  if (isnum) *isnum = ok;
  return ok ? static_cast<lua_Integer>(n) : 0;
}

}  // namespace lua::compat

#define lua_getfield(L, idx, k) ::lua::compat::GetField((L), (idx), (k))
#define lua_gettable(L, idx) ::lua::compat::GetTable((L), (idx))
#define lua_rawget(L, idx) ::lua::compat::RawGet((L), (idx))
#define lua_rawgeti(L, idx, n) ::lua::compat::RawGetI((L), (idx), (n))
#define lua_rawseti(L, idx, n) ::lua::compat::RawSetI((L), (idx), (n))
#define lua_tointegerx(L, idx, isnum) ::lua::compat::ToIntegerX((L), (idx), (isnum))
// (lua_getglobal and luaL_getmetatable are LuaJIT macros over lua_getfield: they return the
// type too.)

// A whole number (LuaJIT has no integer subtype: 3.0 is the integer 3 there).
inline int lua_isinteger(lua_State* L, int idx) {
  if (lua_type(L, idx) != LUA_TNUMBER) return 0;
  const lua_Number n = lua_tonumber(L, idx);
  return n == std::floor(n) && n >= -0x1p63 && n < 0x1p63;
}

inline int lua_rawgetp(lua_State* L, int idx, const void* p) {
  idx = lua_absindex(L, idx);
  lua_pushlightuserdata(L, const_cast<void*>(p));
  return lua_rawget(L, idx);
}
inline void lua_rawsetp(lua_State* L, int idx, const void* p) {
  idx = lua_absindex(L, idx);
  lua_pushlightuserdata(L, const_cast<void*>(p));
  lua_insert(L, -2);
  (lua_rawset)(L, idx);
}

inline const char* luaL_tolstring(lua_State* L, int idx, size_t* len) {
  idx = lua_absindex(L, idx);
  if (luaL_callmeta(L, idx, "__tostring")) {
    if (!lua_isstring(L, -1)) luaL_error(L, "'__tostring' must return a string");
  } else {
    switch (lua_type(L, idx)) {
      case LUA_TNUMBER:
      case LUA_TSTRING:
        lua_pushvalue(L, idx);
        break;
      case LUA_TBOOLEAN:
        lua_pushstring(L, lua_toboolean(L, idx) ? "true" : "false");
        break;
      case LUA_TNIL:
        lua_pushliteral(L, "nil");
        break;
      default:
        lua_pushfstring(L, "%s: %p", luaL_typename(L, idx), lua_topointer(L, idx));
        break;
    }
  }
  return lua_tolstring(L, -1, len);
}

// Opens a module once, enters it in package.loaded, leaves it on the stack.
inline void luaL_requiref(lua_State* L, const char* name, lua_CFunction open, int global) {
  lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  if (lua_getfield(L, -1, name) == LUA_TNIL) {
    lua_pop(L, 1);
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 1);
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, name);
  }
  lua_remove(L, -2);
  if (global) {
    lua_pushvalue(L, -1);
    lua_setglobal(L, name);
  }
}

#define luaL_argexpected(L, cond, arg, tname) ((void)((cond) || luaL_typerror((L), (arg), (tname))))

// A buffer of `size` bytes to fill in place (LuaJIT's buffers have a fixed size): a userdata
// on the stack holds them until luaL_pushresultsize makes the string.
inline char* luaL_buffinitsize(lua_State* L, luaL_Buffer* b, size_t size) {
  b->L = L;
  b->lvl = 0;
  b->p = static_cast<char*>(lua_newuserdata(L, size ? size : 1));
  return b->p;
}
inline void luaL_pushresultsize(luaL_Buffer* b, size_t size) {
  lua_pushlstring(b->L, b->p, size);
  lua_remove(b->L, -2);
}

#endif  // COVE_LUAJIT
