#pragma once
// A table kept beside a userdata and collected with it, even when what it holds refers back
// to the userdata (a session's callbacks that capture the session). On Lua 5.4 it is the value
// of a weak-keyed registry table, which that collector treats as an ephemeron; LuaJIT's weak
// tables are no ephemerons (such a cycle would live for ever), so there it is the userdata's
// environment table, which the collector reaches only through the userdata.
#include "lua/compat.h"

namespace lua {

// Pushes the table of the userdata at `idx`; when it has none, a new one (`create`) or nil.
void PushUserTable(lua_State* L, int idx, bool create);

}  // namespace lua
