#pragma once
// Conversions between C++ values and the Lua stack. Every Stack<T> has
//   Is(L, idx)          - does the value fit (overload choice; strict about types),
//   Get(L, idx, out)    - convert; false on a type mismatch (never raises a Lua error),
//   Push(L, v) -> int   - push, returning the number of values pushed,
//   Expected(L)         - what Get wants, for error messages.
// Classes bound with lua::Class<T> travel as userdata boxes: engine objects through a
// weak handle (a destroyed one reads as nil), value types as owned copies.
#include "lua/compat.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "lua/class_info.h"
#include "lua/integers.h"
#include "lua/ref.h"
#include "lua/shared_asset.h"
#include "lua/state.h"
#include "lua/value.h"

namespace lua {

// A bound class was pushed or asked for before it was bound in this state.
struct BindError : std::logic_error {
  using std::logic_error::logic_error;
};

template <class T, class Enable = void>
struct Stack;

// ---- traits ----------------------------------------------------------------------------

template <class T>
struct IsStdVector : std::false_type {};
template <class T, class A>
struct IsStdVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class T, class C, class A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};
template <class T>
struct IsStdOptional : std::false_type {};
template <class T>
struct IsStdOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsEngineRef : std::false_type {};
template <class T>
struct IsEngineRef<engine::Ref<T>> : std::true_type {};
template <class T>
struct IsUniquePtr : std::false_type {};
template <class T, class D>
struct IsUniquePtr<std::unique_ptr<T, D>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsStdFunction : std::false_type {};
template <class F>
struct IsStdFunction<std::function<F>> : std::true_type {};

// Types with a conversion of their own; every other class type is a bound class.
template <class T>
inline constexpr bool kIsBuiltin =
    std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string> ||
    std::is_same_v<T, std::string_view> || std::is_same_v<T, Ref> || std::is_same_v<T, Function> ||
    std::is_same_v<T, Value> || IsStdVector<T>::value || IsStringMap<T>::value || IsStdOptional<T>::value ||
    IsEngineRef<T>::value || IsUniquePtr<T>::value || IsSharedPtr<T>::value || IsStdFunction<T>::value;

template <class T>
inline constexpr bool kIsBoundClass = std::is_class_v<T> && !kIsBuiltin<T>;

// A bound class returned by reference is copied when it can be (a transform's position, a
// rectangle): a script never holds a pointer into an object that may go away. Classes that
// cannot be copied (engine objects, registries) travel as pointers; engine objects through
// their weak handle.
template <class T>
inline constexpr bool kCopiedOnReturn = std::is_copy_constructible_v<T> && !std::is_base_of_v<engine::Object, T>;

// ---- boxes (binder.cpp) ----------------------------------------------------------------

// The class bound for a C++ type in the state of L, or null; cached per type and state.
ClassInfo* FindClassFor(lua_State* L, const void* key);
template <class T>
ClassInfo* ClassFor(lua_State* L) {
  static thread_local uint64_t serial = 0;
  static thread_local ClassInfo* cached = nullptr;
  State* s = State::From(L);
  if (serial == s->serial()) return cached;
  ClassInfo* info = FindClassFor(L, TypeKey<T>());
  if (info) {
    serial = s->serial();
    cached = info;
  }
  return info;
}
template <class T>
ClassInfo* RequireClass(lua_State* L) {
  ClassInfo* info = ClassFor<T>(L);
  if (!info) throw BindError(std::string("type not bound for the scripts: ") + typeid(T).name());
  return info;
}

// A fresh box of an owned value: returns the storage to construct into; call
// FinishOwnedBox once the value is built (a box never sees a half-built value).
void* NewOwnedBox(lua_State* L, const ClassInfo* cls, size_t size, size_t align);
void FinishOwnedBox(lua_State* L, void* storage, void (*destroy)(void*));
void PushPointerBox(lua_State* L, const ClassInfo* cls, void* p);
// An engine object as a box of its most derived bound class (nil when null or destroyed).
void PushObjectBox(lua_State* L, engine::Object* o, const ClassInfo* staticClass);
// Name of a value's type for messages ("number", "Vector3", "destroyed SceneObject").
std::string TypeNameAt(lua_State* L, int idx);

template <class T>
void PushOwned(lua_State* L, T&& value) {
  using D = std::remove_cvref_t<T>;
  ClassInfo* cls = RequireClass<D>(L);
  void* storage = NewOwnedBox(L, cls, sizeof(D), alignof(D));
  new (storage) D(std::forward<T>(value));
  FinishOwnedBox(L, storage, [](void* p) { static_cast<D*>(p)->~D(); });
}

template <class T>
void PushPointer(lua_State* L, T* p) {
  if (!p) {
    lua_pushnil(L);
    return;
  }
  if constexpr (std::is_base_of_v<engine::Object, T>) {
    PushObjectBox(L, const_cast<std::remove_cv_t<T>*>(p), ClassFor<std::remove_cv_t<T>>(L));
  } else {
    PushPointerBox(L, RequireClass<std::remove_cv_t<T>>(L), const_cast<std::remove_cv_t<T>*>(p));
  }
}

// ---- builtins ----------------------------------------------------------------------------

template <>
struct Stack<bool> {
  static std::string Expected(lua_State*) { return "boolean"; }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TBOOLEAN; }
  static bool Get(lua_State* L, int i, bool& out) {
    int t = lua_type(L, i);
    if (t != LUA_TBOOLEAN && t != LUA_TNIL && t != LUA_TNONE) return false;
    out = lua_toboolean(L, i);
    return true;
  }
  static int Push(lua_State* L, bool v) {
    lua_pushboolean(L, v);
    return 1;
  }
};

// A whole number the runtime's numbers hold exactly (Lua 5.4: an integer, or a float with
// an integer value; LuaJIT: a whole number within +-(2^53 - 1)). `inexact` tells a whole
// number past that range from one that is no integer at all.
inline bool ToIntegral(lua_State* L, int i, lua_Integer& out, bool* inexact = nullptr) {
  if (inexact) *inexact = false;
  if (lua_type(L, i) != LUA_TNUMBER) return false;
  int isnum = 0;
  out = lua_tointegerx(L, i, &isnum);
  if (!isnum) return false;
  if (IntegerFits(out)) return true;
  if (inexact) *inexact = true;
  return false;
}

// Integers. 64-bit ones also take decimal digits and push them past the exact range
// (lua/integers.h): ids and sizes survive a runtime whose numbers are doubles.
template <class T>
struct Stack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr bool kWide = sizeof(T) >= sizeof(int64_t);
  static std::string Expected(lua_State*) { return "integer"; }
  static bool Is(lua_State* L, int i) {
    T v;
    return Get(L, i, v);
  }
  // An integer that does not fit T is refused, never wrapped: 2^32 + 7 is not 7.
  static bool Get(lua_State* L, int i, T& out) {
    if constexpr (kWide) {
      if (DigitsToInteger(L, i, out)) return true;
    }
    lua_Integer v;
    if (!ToIntegral(L, i, v) || !std::in_range<T>(v)) return false;
    out = static_cast<T>(v);
    return true;
  }
  // Why Get refused a whole number: empty when it was not one.
  static std::string Mismatch(lua_State* L, int i) {
    lua_Integer v;
    bool inexact = false;
    if (!ToIntegral(L, i, v, &inexact)) return inexact ? InexactIntegerText(L, i) : std::string();
    if (std::in_range<T>(v)) return {};
    return std::to_string(v) + " out of range [" + std::to_string(std::numeric_limits<T>::min()) + ", " +
           std::to_string(std::numeric_limits<T>::max()) + "]";
  }
  static int Push(lua_State* L, T v) {
    if constexpr (kWide)
      PushInteger64(L, v);
    else
      lua_pushinteger(L, static_cast<lua_Integer>(v));
    return 1;
  }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_enum_v<T>>> {
  using U = std::underlying_type_t<T>;
  static std::string Expected(lua_State*) { return "integer"; }
  static bool Is(lua_State* L, int i) { return Stack<U>::Is(L, i); }
  static bool Get(lua_State* L, int i, T& out) {
    U u{};
    if (!Stack<U>::Get(L, i, u)) return false;
    out = static_cast<T>(u);
    return true;
  }
  static int Push(lua_State* L, T v) { return Stack<U>::Push(L, static_cast<U>(v)); }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static std::string Expected(lua_State*) { return "number"; }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
  static bool Get(lua_State* L, int i, T& out) {
    if (lua_type(L, i) != LUA_TNUMBER) return false;
    out = static_cast<T>(lua_tonumber(L, i));
    return true;
  }
  static int Push(lua_State* L, T v) {
    lua_pushnumber(L, static_cast<lua_Number>(v));
    return 1;
  }
};

// Strings are byte strings: any bytes, embedded zeros included. Numbers convert, as in Lua.
template <>
struct Stack<std::string> {
  static std::string Expected(lua_State*) { return "string"; }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static bool Get(lua_State* L, int i, std::string& out) {
    int t = lua_type(L, i);
    if (t != LUA_TSTRING && t != LUA_TNUMBER) return false;
    size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    out.assign(s, n);
    return true;
  }
  static int Push(lua_State* L, const std::string& v) {
    lua_pushlstring(L, v.data(), v.size());
    return 1;
  }
};

// Points into the Lua string; valid while the argument stays on the stack (the call).
template <>
struct Stack<std::string_view> {
  static std::string Expected(lua_State*) { return "string"; }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static bool Get(lua_State* L, int i, std::string_view& out) {
    int t = lua_type(L, i);
    if (t != LUA_TSTRING && t != LUA_TNUMBER) return false;
    size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    out = std::string_view(s, n);
    return true;
  }
  static int Push(lua_State* L, std::string_view v) {
    lua_pushlstring(L, v.data(), v.size());
    return 1;
  }
};

template <>
struct Stack<const char*> {
  static int Push(lua_State* L, const char* v) {
    if (v)
      lua_pushstring(L, v);
    else
      lua_pushnil(L);
    return 1;
  }
};

template <>
struct Stack<Ref> {
  static std::string Expected(lua_State*) { return "value"; }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) != LUA_TNONE; }
  static bool Get(lua_State* L, int i, Ref& out) {
    out = Ref::FromStack(L, i);
    return true;
  }
  static int Push(lua_State* L, const Ref& v) {
    v.Push(L);
    return 1;
  }
};

// A function argument; nil (or nothing) gives an empty function.
template <>
struct Stack<Function> {
  static std::string Expected(lua_State*) { return "function"; }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TFUNCTION; }
  static bool Get(lua_State* L, int i, Function& out) {
    int t = lua_type(L, i);
    if (t == LUA_TNIL || t == LUA_TNONE) {
      out = Function();
      return true;
    }
    if (t != LUA_TFUNCTION) return false;
    out = Function::FromStack(L, i);
    return true;
  }
  static int Push(lua_State* L, const Function& v) {
    v.Push(L);
    return 1;
  }
};

template <>
struct Stack<Value> {
  static std::string Expected(lua_State*) { return "value"; }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) != LUA_TNONE; }
  static bool Get(lua_State* L, int i, Value& out) {
    out = Value::FromStack(L, i);
    return true;
  }
  static int Push(lua_State* L, const Value& v) {
    v.Push(L);
    return 1;
  }
};

template <class T>
struct Stack<std::optional<T>> {
  static std::string Expected(lua_State* L) { return Stack<T>::Expected(L) + " or nil"; }
  static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || Stack<T>::Is(L, i); }
  static bool Get(lua_State* L, int i, std::optional<T>& out) {
    if (lua_isnoneornil(L, i)) {
      out.reset();
      return true;
    }
    T v{};
    if (!Stack<T>::Get(L, i, v)) return false;
    out = std::move(v);
    return true;
  }
  static int Push(lua_State* L, const std::optional<T>& v) {
    if (!v) {
      lua_pushnil(L);
      return 1;
    }
    return Stack<T>::Push(L, *v);
  }
};

// Arrays travel as sequences (tables 1..n).
template <class T, class A>
struct Stack<std::vector<T, A>> {
  static std::string Expected(lua_State* L) { return "table of " + Stack<T>::Expected(L); }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
  static bool Get(lua_State* L, int i, std::vector<T, A>& out) {
    if (lua_type(L, i) != LUA_TTABLE) return false;
    i = lua_absindex(L, i);
    lua_Unsigned n = lua_rawlen(L, i);
    out.clear();
    out.reserve(n);
    for (lua_Unsigned k = 1; k <= n; ++k) {
      lua_rawgeti(L, i, static_cast<lua_Integer>(k));
      T v{};
      bool ok = Stack<T>::Get(L, -1, v);
      lua_pop(L, 1);
      if (!ok) return false;
      out.push_back(std::move(v));
    }
    return true;
  }
  static int Push(lua_State* L, const std::vector<T, A>& v) {
    lua_createtable(L, static_cast<int>(v.size()), 0);
    lua_Integer k = 1;
    for (const auto& e : v) {
      if constexpr (std::is_pointer_v<T>)
        PushPointer(L, e);
      else
        Stack<T>::Push(L, e);
      lua_rawseti(L, -2, k++);
    }
    return 1;
  }
};

// Maps keyed by name travel out as tables keyed by the names.
template <class T, class C, class A>
struct Stack<std::map<std::string, T, C, A>> {
  static std::string Expected(lua_State* L) { return "table of " + Stack<T>::Expected(L); }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
  static int Push(lua_State* L, const std::map<std::string, T, C, A>& m) {
    lua_createtable(L, 0, static_cast<int>(m.size()));
    for (const auto& [k, e] : m) {
      if constexpr (std::is_pointer_v<T>)
        PushPointer(L, e);
      else
        Stack<T>::Push(L, e);
      lua_setfield(L, -2, k.c_str());
    }
    return 1;
  }
};

// ---- bound classes -----------------------------------------------------------------------

// T*: nil gives null; a destroyed engine object gives null too (it "tests as null").
template <class T>
struct Stack<T*, std::enable_if_t<kIsBoundClass<std::remove_cv_t<T>>>> {
  using D = std::remove_cv_t<T>;
  static std::string Expected(lua_State* L) {
    ClassInfo* c = ClassFor<D>(L);
    return c ? c->name : "object";
  }
  static bool Is(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return true;
    Box* b = ToBox(L, i);
    return b && b->cls->IsA(TypeKey<D>());
  }
  static bool Get(lua_State* L, int i, T*& out) {
    out = nullptr;
    if (lua_isnoneornil(L, i)) return true;
    Box* b = ToBox(L, i);
    if (!b) return false;
    D* p = nullptr;
    CastResult r = CastBox<D>(b, p);
    if (r == CastResult::WrongType) return false;
    out = p;
    return true;
  }
  static int Push(lua_State* L, T* p) {
    PushPointer(L, p);
    return 1;
  }
};

template <class T>
struct Stack<engine::Ref<T>> {
  static std::string Expected(lua_State* L) { return Stack<T*>::Expected(L); }
  static bool Is(lua_State* L, int i) { return Stack<T*>::Is(L, i); }
  static bool Get(lua_State* L, int i, engine::Ref<T>& out) {
    T* p = nullptr;
    if (!Stack<T*>::Get(L, i, p)) return false;
    out = engine::Ref<T>(p);
    return true;
  }
  static int Push(lua_State* L, const engine::Ref<T>& r) {
    PushPointer(L, r.Get());
    return 1;
  }
};

// A bound class by value: an owned copy in a box.
template <class T>
struct Stack<T, std::enable_if_t<kIsBoundClass<T>>> {
  static std::string Expected(lua_State* L) { return Stack<T*>::Expected(L); }
  static bool Is(lua_State* L, int i) {
    Box* b = ToBox(L, i);
    return b && b->cls->IsA(TypeKey<T>()) && BoxAlive(b);
  }
  static bool Get(lua_State* L, int i, T& out) {
    Box* b = ToBox(L, i);
    if (!b) return false;
    T* p = nullptr;
    if (CastBox<T>(b, p) != CastResult::Ok) return false;
    if constexpr (std::is_copy_assignable_v<T>) {
      out = *p;
      return true;
    } else {
      return false;
    }
  }
  template <class U>
  static int Push(lua_State* L, U&& v) {
    PushOwned(L, std::forward<U>(v));
    return 1;
  }
};

template <class T, class D>
struct Stack<std::unique_ptr<T, D>> {
  static int Push(lua_State* L, std::unique_ptr<T, D> p) {
    if (!p) {
      lua_pushnil(L);
      return 1;
    }
    PushOwned(L, std::move(*p));
    return 1;
  }
};

// Shared engine assets travel as weak objects: the bundle or cache that shares them keeps
// them alive; scripts see nil once they are destroyed. One handed back to the engine to keep
// is shared again from the object itself (nil, or a destroyed one, gives null).
template <class T>
struct Stack<std::shared_ptr<T>> {
  static_assert(std::is_base_of_v<engine::Object, T>, "shared pointers travel only for engine objects");
  static std::string Expected(lua_State* L) { return Stack<T*>::Expected(L); }
  static bool Is(lua_State* L, int i) { return Stack<T*>::Is(L, i); }
  static bool Get(lua_State* L, int i, std::shared_ptr<T>& out) requires requires(T* p) { SharedAsset(p); }
  {
    T* p = nullptr;
    if (!Stack<T*>::Get(L, i, p)) return false;
    out = SharedAsset(p);
    return true;
  }
  static int Push(lua_State* L, const std::shared_ptr<T>& p) {
    PushPointer(L, p.get());
    return 1;
  }
};

// ---- parameters --------------------------------------------------------------------------

// How one parameter of a bound function is filled from the Lua stack.
template <class P, class Enable = void>
struct Param {
  using Storage = std::remove_cvref_t<P>;
  static constexpr int kLuaArgs = 1;
  static constexpr bool kOptional = IsStdOptional<Storage>::value;
  static std::string Expected(lua_State* L) { return Stack<Storage>::Expected(L); }
  // A reason Get refused the value other than its type (an integer out of range), or empty.
  static std::string Mismatch(lua_State* L, int i) {
    if constexpr (requires { Stack<Storage>::Mismatch(L, i); })
      return Stack<Storage>::Mismatch(L, i);
    else
      return {};
  }
  static bool Is(lua_State* L, int i) { return Stack<Storage>::Is(L, i); }
  static bool Get(lua_State* L, int i, Storage& s, bool& destroyed) {
    destroyed = false;
    return Stack<Storage>::Get(L, i, s);
  }
  static decltype(auto) Forward(Storage& s) {
    if constexpr (std::is_lvalue_reference_v<P>)
      return (s);
    else
      return std::move(s);
  }
};

// References to bound classes point into the box; nil or a destroyed object is an error.
template <class P>
struct Param<P, std::enable_if_t<std::is_reference_v<P> && kIsBoundClass<std::remove_cvref_t<P>>>> {
  using T = std::remove_cvref_t<P>;
  using Storage = T*;
  static constexpr int kLuaArgs = 1;
  static constexpr bool kOptional = false;
  static std::string Expected(lua_State* L) { return Stack<T*>::Expected(L); }
  static bool Is(lua_State* L, int i) {
    Box* b = ToBox(L, i);
    return b && b->cls->IsA(TypeKey<T>()) && BoxAlive(b);
  }
  static bool Get(lua_State* L, int i, Storage& s, bool& destroyed) {
    destroyed = false;
    s = nullptr;
    Box* b = ToBox(L, i);
    if (!b) return false;
    CastResult r = CastBox<T>(b, s);
    destroyed = r == CastResult::Destroyed;
    return r == CastResult::Ok;
  }
  static P Forward(Storage& s) { return static_cast<P>(*s); }
};

// The arguments from here to the last, as values: the variable tail of a call by name
// (Util.CallMethod(module, func, ...)). Last in the parameter list, and not in overloads.
struct Rest {
  std::vector<Value> values;
};
template <>
struct Param<Rest> {
  using Storage = Rest;
  static constexpr int kLuaArgs = 0;
  static constexpr bool kOptional = true;
  static std::string Expected(lua_State*) { return "values"; }
  static bool Is(lua_State*, int) { return true; }
  static bool Get(lua_State* L, int i, Storage& s, bool& destroyed) {
    destroyed = false;
    for (int n = lua_gettop(L); i <= n; ++i) s.values.push_back(Value::FromStack(L, i));
    return true;
  }
  static Rest& Forward(Storage& s) { return s; }
};

// The running state itself, for functions that need it; takes no Lua argument.
template <>
struct Param<lua_State*> {
  using Storage = lua_State*;
  static constexpr int kLuaArgs = 0;
  static constexpr bool kOptional = true;
  static std::string Expected(lua_State*) { return ""; }
  static bool Is(lua_State*, int) { return true; }
  static bool Get(lua_State* L, int, Storage& s, bool& destroyed) {
    destroyed = false;
    s = L;
    return true;
  }
  static lua_State* Forward(Storage& s) { return s; }
};

// Pushes a result of a bound function.
template <class R, class V>
int PushResult(lua_State* L, V&& v) {
  using D = std::remove_cvref_t<R>;
  if constexpr (std::is_pointer_v<D>) {
    PushPointer(L, v);
    return 1;
  } else if constexpr (std::is_lvalue_reference_v<R> && kIsBoundClass<D> && !kCopiedOnReturn<D>) {
    PushPointer(L, &v);
    return 1;
  } else {
    return Stack<D>::Push(L, std::forward<V>(v));
  }
}

// Pushes an argument of a call from C++ into Lua.
template <class V>
int PushArg(lua_State* L, V&& v) {
  using D = std::remove_cvref_t<V>;
  if constexpr (std::is_pointer_v<D> && !std::is_same_v<D, const char*> && !std::is_same_v<D, char*>) {
    PushPointer(L, v);
    return 1;
  } else if constexpr (std::is_same_v<D, char*> || std::is_same_v<D, const char*>) {
    return Stack<const char*>::Push(L, v);
  } else if constexpr (std::is_array_v<std::remove_reference_t<V>>) {
    lua_pushstring(L, v);
    return 1;
  } else {
    return Stack<D>::Push(L, std::forward<V>(v));
  }
}

}  // namespace lua
