/*
 * Copies values between a Lua stack and a C++ variant. FromStack turns nil, booleans, numbers and
 * strings into plain C++ values and keeps anything else as a Ref; Push does the reverse. The
 * accessors then work on the variant alone, except that AsObject goes through the Lua stack when
 * it holds a Ref.
 */
#include "lua/value.h"

#include "lua/stack.h"

namespace lua {

Value Value::FromStack(lua_State* L, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TNONE:
    case LUA_TNIL:
      return {};
    case LUA_TBOOLEAN:
      return Value(static_cast<bool>(lua_toboolean(L, idx)));
    case LUA_TNUMBER:
      // Integer and float subtypes stay apart: 3 is stored as int64_t, 3.0 as double.
      if (lua_isinteger(L, idx)) return Value(static_cast<int64_t>(lua_tointeger(L, idx)));
      return Value(static_cast<double>(lua_tonumber(L, idx)));
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, idx, &n);
      // The length comes from Lua, so a string with zero bytes inside is kept whole.
      return Value(std::string(s, n));
    }
    default:
      return Value(Ref::FromStack(L, idx));
  }
}

void Value::Push(lua_State* L) const {
  struct Visitor {
    lua_State* L;
    void operator()(std::monostate) const { lua_pushnil(L); }
    void operator()(bool b) const { lua_pushboolean(L, b); }
    void operator()(int64_t v) const { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
    void operator()(double v) const { lua_pushnumber(L, v); }
    void operator()(const std::string& s) const { lua_pushlstring(L, s.data(), s.size()); }
    void operator()(const Ref& r) const { r.Push(L); }
    void operator()(const engine::Ref<engine::Object>& o) const {
      PushObjectBox(L, o.Get(), ClassFor<engine::Object>(L));
    }
  };
  std::visit(Visitor{L}, v_);
}

bool Value::isNil() const {
  if (std::holds_alternative<std::monostate>(v_)) return true;
  // A Ref that is not valid counts as nil, which also makes AsBool false.
  if (auto* r = std::get_if<Ref>(&v_)) return !r->valid();
  return false;
}

bool Value::AsBool() const {
  if (isNil()) return false;
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  return true;
}

// Strings are not parsed: a value holding "12" gives the fallback.
int64_t Value::AsInteger(int64_t fallback) const {
  if (auto* i = std::get_if<int64_t>(&v_)) return *i;
  if (auto* d = std::get_if<double>(&v_)) return static_cast<int64_t>(*d);
  return fallback;
}

double Value::AsNumber(double fallback) const {
  if (auto* i = std::get_if<int64_t>(&v_)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&v_)) return *d;
  return fallback;
}

std::string Value::AsString() const {
  if (auto* s = std::get_if<std::string>(&v_)) return *s;
  if (auto* i = std::get_if<int64_t>(&v_)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&v_)) {
    char buf[64];
    // Keeps 14 significant digits, and a whole double shows no fraction: 3.0 gives "3".
    snprintf(buf, sizeof buf, "%.14g", *d);
    return buf;
  }
  return {};
}

engine::Object* Value::AsObject() const {
  if (auto* o = std::get_if<engine::Ref<engine::Object>>(&v_)) return o->Get();
  if (auto* r = std::get_if<Ref>(&v_); r && r->valid()) {
    lua_State* L = r->state();
    r->Push(L);
    // Stays null when the value is no box; the pop below leaves the stack as it was.
    engine::Object* out = nullptr;
    if (Box* b = ToBox(L, -1)) CastBox<engine::Object>(b, out);
    lua_pop(L, 1);
    return out;
  }
  return nullptr;
}

}  // namespace lua
