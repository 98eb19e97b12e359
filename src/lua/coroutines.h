#pragma once
// The scripts' coroutine.resume and coroutine.wrap, resuming through State::Resume so that
// a stop request (Ctrl-C) also ends a coroutine stuck in a loop. Same results and errors as
// the standard library's.
struct lua_State;

namespace lua {

void OpenInterruptibleCoroutines(lua_State* L);

}  // namespace lua
