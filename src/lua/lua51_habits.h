#pragma once
// The habits of game scripts written for Lua 5.1 shells: `bit` and `lpeg` as globals (as
// well as through require), and on a newer runtime the 5.1 functions such scripts call:
// unpack, loadstring, table.getn, table.maxn, math.pow, math.atan2, math.log10, module (with
// package.seeall), setfenv and getfenv (for functions that read globals: see the README's
// table of idioms for what a newer runtime cannot give). On unless the build turns them off
// (COVE_LUA51_HABITS=OFF).
#include "lua/compat.h"

namespace lua {

// Into a state whose standard libraries and native modules are open.
void OpenLua51Habits(lua_State* L);

}  // namespace lua
