/*
 * Stores Lua values in the registry and pushes them back by index when C++ needs them. FromStack
 * fills a slot, Push serves the type, comparison and call methods, and the slot destructor frees
 * the index. Code using a stored index first tests L in the shared StateCore, which is null once
 * the state is gone.
 */
#include "lua/ref.h"

#include "lua/value.h"

namespace lua {

Ref Ref::FromStack(lua_State* L, int idx) {
  Ref r;
  if (lua_isnoneornil(L, idx)) return r;
  auto slot = std::make_shared<Slot>();
  slot->state = State::From(L)->core();
  // luaL_ref pops what it stores, so a copy is pushed to leave the caller's stack unchanged.
  lua_pushvalue(L, idx);
  slot->ref = luaL_ref(L, LUA_REGISTRYINDEX);
  slot->state->liveRefs++;
  r.core_ = std::move(slot);
  return r;
}

Ref::Slot::~Slot() {
  if (state->L && ref != LUA_NOREF && ref != LUA_REFNIL) luaL_unref(state->L, LUA_REGISTRYINDEX, ref);
  state->liveRefs--;
  state->releasedRefs++;
}

void Ref::Push(lua_State* L) const {
  if (valid())
    lua_rawgeti(L, LUA_REGISTRYINDEX, core_->ref);
  else
    lua_pushnil(L);
}

int Ref::type() const {
  if (!valid()) return LUA_TNIL;
  lua_State* L = core_->state->L;
  Push(L);
  int t = lua_type(L, -1);
  lua_pop(L, 1);
  return t;
}

bool Ref::operator==(const Ref& other) const {
  if (!valid() || !other.valid()) return valid() == other.valid();
  if (core_->state != other.core_->state) return false;
  lua_State* L = core_->state->L;
  Push(L);
  other.Push(L);
  // Raw equality runs no __eq metamethod, so no script code executes here.
  bool eq = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  return eq;
}

std::optional<std::vector<Value>> Function::TryCallValues(const std::vector<Value>& args, std::string& error) const {
  if (!valid()) {
    error = "no function";
    return std::nullopt;
  }
  lua_State* L = state();
  int top = lua_gettop(L);
  // Checked without raising: this runs outside any protected call.
  if (!lua_checkstack(L, static_cast<int>(args.size()) + 8)) {
    error = "too many arguments for the Lua stack";
    return std::nullopt;
  }
  Push(L);
  for (const Value& v : args) v.Push(L);
  std::optional<std::vector<Value>> out;
  if (State::From(L)->PCall(static_cast<int>(args.size()), LUA_MULTRET, &error)) {
    // The result count is read off the stack: with top 3 and two results, n is 5 and slots 4 and 5
    // are read.
    std::vector<Value> results;
    int n = lua_gettop(L);
    for (int i = top + 1; i <= n; ++i) results.push_back(Value::FromStack(L, i));
    out = std::move(results);
  }
  lua_settop(L, top);
  return out;
}

std::optional<std::vector<Value>> Function::CallValues(const std::vector<Value>& args) const {
  // Returns before TryCallValues can report an empty function as an error, so nothing is logged
  // for it.
  if (!valid()) return std::nullopt;
  std::string error;
  auto out = TryCallValues(args, error);
  if (!out) LogScriptError("error", error);
  return out;
}

}  // namespace lua
