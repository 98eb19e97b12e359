#pragma once
// Calls from C++ into Lua: the argument-passing templates of lua::Function (ref.h). Kept
// apart from ref.h because they need the conversions of stack.h, which itself needs Ref;
// include this where Function::Call or CallR is used.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "lua/ref.h"
#include "lua/stack.h"
#include "lua/state.h"

namespace lua {

namespace detail {
// Pushes the function and its arguments. False, with the stack back at `top` and the reason
// logged, when an argument cannot be passed.
template <class... A>
bool PushCall(const Function& f, lua_State* L, int top, A&&... args) {
  f.Push(L);
  try {
    (PushArg(L, std::forward<A>(args)), ...);
  } catch (const std::exception& e) {
    lua_settop(L, top);
    LogScriptError("cannot pass arguments", e.what());
    return false;
  }
  return true;
}
}  // namespace detail

template <class... A>
bool Function::Call(A&&... args) const {
  if (!valid()) return false;
  lua_State* L = state();
  int top = lua_gettop(L);
  if (!detail::PushCall(*this, L, top, std::forward<A>(args)...)) return false;
  bool ok = State::From(L)->PCall(static_cast<int>(sizeof...(A)), 0);
  lua_settop(L, top);
  return ok;
}

template <class R, class... A>
std::optional<R> Function::CallR(A&&... args) const {
  if (!valid()) return std::nullopt;
  lua_State* L = state();
  int top = lua_gettop(L);
  if (!detail::PushCall(*this, L, top, std::forward<A>(args)...)) return std::nullopt;
  std::optional<R> result;
  if (State::From(L)->PCall(static_cast<int>(sizeof...(A)), 1)) {
    R v{};
    if (Stack<R>::Get(L, -1, v)) result = std::move(v);
  }
  lua_settop(L, top);
  return result;
}

// A C++ callback parameter takes a script function (nil or nothing: no callback), called with
// the C++ arguments each time the callback runs; a script error in it is logged (Function::Call).
template <class... A>
struct Stack<std::function<void(A...)>> {
  static std::string Expected(lua_State*) { return "function"; }
  static bool Is(lua_State* L, int i) { return Stack<Function>::Is(L, i); }
  static bool Get(lua_State* L, int i, std::function<void(A...)>& out) {
    Function f;
    if (!Stack<Function>::Get(L, i, f)) return false;
    if (f)
      out = [f = std::move(f)](A... args) { f.Call(std::forward<A>(args)...); };
    else
      out = nullptr;
    return true;
  }
};

// A callback that calls the script function once, then lets it go: the one-shot callbacks of
// loads (with nil it does nothing).
template <class... A>
std::function<void(A...)> CallOnce(Function f) {
  auto held = std::make_shared<Function>(std::move(f));
  return [held](A... args) {
    if (!*held) return;
    Function fn = std::move(*held);
    held->Reset();
    fn.Call(std::forward<A>(args)...);
  };
}

}  // namespace lua
