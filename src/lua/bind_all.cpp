#include "lua/bind_all.h"

#include <algorithm>
#include <vector>

#include "lua/state.h"

// One entry per subsystem with a lua_bind.cpp (see bind_all.h). Keep Lua first: it binds
// engine::Object and the value types the others build on.
#define COVE_LUA_SUBSYSTEMS(X) \
  X(Lua)                       \
  X(Framework)                 \
  X(Sdk)                       \
  X(Assets)                    \
  X(Datatools)                 \
  X(Ui)                        \
  X(Update)                    \
  X(Scheduling)                \
  X(Sound)

namespace lua::bind {
#define COVE_DECLARE_BINDER(name) void name(State& state);
COVE_LUA_SUBSYSTEMS(COVE_DECLARE_BINDER)
#undef COVE_DECLARE_BINDER
}  // namespace lua::bind

namespace lua {

namespace {
std::vector<Binder>& Extra() {
  static std::vector<Binder> binders;
  return binders;
}
}  // namespace

void BindAll(State& state) {
#define COVE_CALL_BINDER(name) bind::name(state);
  COVE_LUA_SUBSYSTEMS(COVE_CALL_BINDER)
#undef COVE_CALL_BINDER
  for (Binder b : Extra()) b(state);
}

void AddBinder(Binder binder) {
  if (std::find(Extra().begin(), Extra().end(), binder) == Extra().end()) Extra().push_back(binder);
}

void RemoveBinder(Binder binder) { std::erase(Extra(), binder); }

}  // namespace lua
