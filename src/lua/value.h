/*
 * Wraps one variant that can hold nil, a plain C++ value, a Lua reference or an engine object.
 * Converting constructors fill it from C++, FromStack and Push are its link to a Lua stack, and
 * the is and As methods inspect the alternative held.
 */
#pragma once
// A Lua value held on the C++ side: argument lists and result lists of calls by name.
#include "lua/compat.h"

#include <cstdint>
#include <string>
#include <variant>

#include "engine/core/object.h"
#include "lua/ref.h"
#undef COVE_LUA_VALUE_INCLUDING

namespace lua {

class Value {
 public:
  using Storage = std::variant<std::monostate, bool, int64_t, double, std::string, Ref, engine::Ref<engine::Object>>;

  Value() = default;
  // A literal nullptr would otherwise fit both const char* and engine::Object*.
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int v) : v_(int64_t{v}) {}
  Value(int64_t v) : v_(v) {}
  Value(double v) : v_(v) {}
  Value(float v) : v_(double{v}) {}
  // Without this overload a literal would become a bool. `s` must not be null.
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(Ref r) : v_(std::move(r)) {}
  // A null `o` still selects the object alternative, not monostate.
  Value(engine::Object* o) : v_(engine::Ref<engine::Object>(o)) {}

  static Value FromStack(lua_State* L, int idx);
  void Push(lua_State* L) const;

  bool isNil() const;
  bool isBool() const { return std::holds_alternative<bool>(v_); }
  bool isInteger() const { return std::holds_alternative<int64_t>(v_); }
  bool isNumber() const { return isInteger() || std::holds_alternative<double>(v_); }
  bool isString() const { return std::holds_alternative<std::string>(v_); }
  bool isRef() const { return std::holds_alternative<Ref>(v_); }
  // isRef() comes first because AsRef() is null for other alternatives.
  bool isTable() const { return isRef() && AsRef()->type() == LUA_TTABLE; }

  bool AsBool() const;  // Lua truth: nil and false are false
  int64_t AsInteger(int64_t fallback = 0) const;
  double AsNumber(double fallback = 0) const;
  std::string AsString() const;  // strings and numbers; empty otherwise
  // Points into this Value, so assigning to it can invalidate the result.
  const Ref* AsRef() const { return std::get_if<Ref>(&v_); }
  engine::Object* AsObject() const;

  const Storage& storage() const { return v_; }

 private:
  Storage v_;
};

}  // namespace lua
