#pragma once
// The standard libraries a Lua state offers. The game's state runs content that came over
// the network (signed, but a device must not depend on that alone): it can neither start
// programs nor load native code. A developer's own file on their machine (`cove exec`) gets
// the whole standard library. (On LuaJIT the game's state has no ffi either.)
#include "lua/compat.h"

namespace lua {

enum class Libraries {
  Game,  // without os.execute, io.popen and package.loadlib (and LuaJIT's ffi)
  Full,  // the whole standard library
};

// Opens the standard libraries into `L` for `which`. The build setting
// COVE_LUA_PROGRAM_ACCESS=ON gives a game state the whole library too, for a team whose
// scripts need it.
void OpenStandardLibraries(lua_State* L, Libraries which);

// The functions a game state goes without, as "table.field".
inline constexpr const char* kProgramAccess[] = {"os.execute", "io.popen", "package.loadlib"};

}  // namespace lua
