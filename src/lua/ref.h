#pragma once
// Counted references into a Lua state. Copies share one registry slot; the slot is released
// exactly once, when the last copy is reset, replaced or destroyed (with its holder). A
// reference that outlives its state releases nothing.
#include "lua/compat.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lua/state.h"

namespace lua {

class Value;

class Ref {
 public:
  Ref() = default;
  // References the value at `idx` (nil gives an empty reference).
  static Ref FromStack(lua_State* L, int idx);

  bool valid() const { return core_ && core_->state->L; }
  explicit operator bool() const { return valid(); }
  void Reset() { core_.reset(); }
  // Pushes the value (nil when empty or the state is gone).
  void Push(lua_State* L) const;
  lua_State* state() const { return valid() ? core_->state->L : nullptr; }
  int type() const;  // LUA_TNIL when empty
  int registryIndex() const { return core_ ? core_->ref : LUA_NOREF; }
  // Same referenced Lua value (not just the same slot).
  bool operator==(const Ref& other) const;

 private:
  struct Slot {
    std::shared_ptr<StateCore> state;
    int ref = LUA_NOREF;
    ~Slot();
  };
  std::shared_ptr<Slot> core_;
};

// A referenced function. Calls are protected: a script error is written to the engine log
// with its traceback and the call reports failure (or hands the message to the caller).
class Function : public Ref {
 public:
  Function() = default;
  explicit Function(Ref r) : Ref(std::move(r)) {}
  static Function FromStack(lua_State* L, int idx) { return Function(Ref::FromStack(L, idx)); }

  // Calls with the arguments, dropping results. False when empty or the call failed.
  // (Call and CallR are defined in lua/function_call.h.)
  template <class... A>
  bool Call(A&&... args) const;
  // Calls and converts the first result; nullopt when empty, failed or not convertible.
  template <class R, class... A>
  std::optional<R> CallR(A&&... args) const;
  // Calls with an argument list and returns every result; nullopt when empty or failed.
  std::optional<std::vector<Value>> CallValues(const std::vector<Value>& args) const;
  // As CallValues, but a script error is handed back in `error` instead of being logged.
  std::optional<std::vector<Value>> TryCallValues(const std::vector<Value>& args, std::string& error) const;
};

}  // namespace lua
