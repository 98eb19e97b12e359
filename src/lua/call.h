#pragma once
// Template-generated C functions for bound functions, methods, properties and fields.
// Conversions and the call happen in Invoke, which never raises: a failure leaves its
// message on the stack, and only the thin entry function raises the Lua error, once every
// C++ object of the call is gone (a Lua error must not jump over C++ destructors).
#include "lua/compat.h"

#include <array>
#include <exception>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "lua/stack.h"

namespace lua::detail {

// Declared without a body, so binding something that none of the forms below covers fails to
// compile.
template <class F>
struct FnTraits;
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
  using Self = void;
  static constexpr bool kMember = false;
};
// noexcept is part of a function's type, so it needs its own form; it shares the plain one's
// traits.
template <class R, class... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
  using Self = C;
  static constexpr bool kMember = true;
};
// Self stays the plain class without const, the type that class lookup uses.
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (C::*)(A...)> {};

// The class a member is reached through: the bound class T when it derives from the member's
// own class (a member named through a derived class, &Image::color, is the base's), so the
// base need not be bound itself. Void: the member's own class.
template <class Owner, class T>
using SelfOf = std::conditional_t<!std::is_void_v<T> && std::is_base_of_v<Owner, T>, T, Owner>;

// Name of the running bound function (its first upvalue), for messages.
inline const char* CalleeName(lua_State* L) {
  // A bound function, alone or chosen by OverloadEntry, finds its name here. Property functions
  // have a table or nothing in this slot and use FailProperty instead.
  const char* n = lua_tostring(L, lua_upvalueindex(1));
  return n ? n : "?";
}

// Leaves a message on the stack and reports failure to the entry function.
inline int Fail(lua_State* L, const std::string& text) {
  lua_pushlstring(L, text.data(), text.size());
  return -1;
}

// Expects the message on top and puts the position of the calling script line before it. lua_error
// does not return; the int result only lets callers write it as a return.
inline int Raise(lua_State* L) {
  luaL_where(L, 1);
  lua_insert(L, -2);
  lua_concat(L, 2);
  return lua_error(L);
}

// Lua stack index of each parameter (parameters that take no Lua argument use none).
template <class Tuple, size_t... I>
constexpr std::array<int, sizeof...(I) + 1> ArgIndices(int first, std::index_sequence<I...>) {
  // Parameters that use 1, 0 and 1 Lua arguments, starting at slot 2, get slots 2, 3 and 3, with 4
  // as the end. The extra element keeps the array valid for a function without parameters.
  std::array<int, sizeof...(I) + 1> out{};
  int idx = first;
  size_t k = 0;
  ((out[k++] = idx, idx += Param<std::tuple_element_t<I, Tuple>>::kLuaArgs), ...);
  out[k] = idx;  // one past the last
  return out;
}

// clang-format 14 would put the call of an immediately-called template lambda on a line of its own.
// clang-format off
template <class Tuple>
constexpr int RequiredArgs() {
  // Only optional parameters at the tail may be left out. With parameters required, optional,
  // required, optional, the last required one is third, so three arguments are needed if each uses
  // one.
  return []<size_t... I>(std::index_sequence<I...>) {
    int last = 0, k = 0;
    ((++k, last = Param<std::tuple_element_t<I, Tuple>>::kOptional ? last : k), ...);
    // count of Lua arguments up to the last non-optional parameter
    int count = 0, j = 0;
    ((count += (++j <= last) ? Param<std::tuple_element_t<I, Tuple>>::kLuaArgs : 0), ...);
    return count;
  }(std::make_index_sequence<std::tuple_size_v<Tuple>>{});
}

template <class Tuple>
constexpr int TotalArgs() {
  return []<size_t... I>(std::index_sequence<I...>) {
    return (0 + ... + Param<std::tuple_element_t<I, Tuple>>::kLuaArgs);
  }(std::make_index_sequence<std::tuple_size_v<Tuple>>{});
}
// clang-format on

inline std::string ArgMessage(lua_State* L, int luaIdx, int shownIdx, const std::string& expected, bool destroyed) {
  std::string got = destroyed ? "a destroyed object" : TypeNameAt(L, luaIdx);
  return "bad argument #" + std::to_string(shownIdx) + " to '" + CalleeName(L) + "' (" + expected + " expected, got " +
         got + ")";
}

// A Param type may offer Mismatch to explain a failure in its own words. An empty text means it
// has none, and the caller falls back to the "expected, got" form.
template <class P>
std::string MismatchOf(lua_State* L, int i) {
  if constexpr (requires { P::Mismatch(L, i); })
    return P::Mismatch(L, i);
  else
    return {};
}

// The messages of a refused call are made out of line: the path of a call that succeeds stays
// short enough to be inlined into its entry function.
template <class P>
[[gnu::cold, gnu::noinline]] std::string BadArgument(lua_State* L, int luaIdx, int shownIdx, bool destroyed) {
  std::string why = MismatchOf<P>(L, luaIdx);
  if (why.empty()) return ArgMessage(L, luaIdx, shownIdx, P::Expected(L), destroyed);
  return "bad argument #" + std::to_string(shownIdx) + " to '" + CalleeName(L) + "' (" + why + ")";
}

[[gnu::cold, gnu::noinline]] inline std::string BadSelf(lua_State* L, bool destroyed) {
  if (destroyed) return std::string("calling '") + CalleeName(L) + "' on a destroyed object";
  return std::string("calling '") + CalleeName(L) + "' on bad self (" + TypeNameAt(L, 1) + "; use ':' for methods)";
}

template <class Tuple, class Storage, size_t... I>
[[gnu::always_inline]] inline bool GetArgs([[maybe_unused]] lua_State* L, int first, [[maybe_unused]] int shownOffset,
                                           [[maybe_unused]] Storage& st, [[maybe_unused]] std::string& err,
                                           std::index_sequence<I...>) {
  [[maybe_unused]] auto idx = ArgIndices<Tuple>(first, std::index_sequence<I...>{});
  bool ok = true;
  (
      [&] {
        if (!ok) return;
        using P = Param<std::tuple_element_t<I, Tuple>>;
        bool destroyed = false;
        if (!P::Get(L, idx[I], std::get<I>(st), destroyed)) [[unlikely]] {
          ok = false;
          err = BadArgument<P>(L, idx[I], idx[I] - shownOffset, destroyed);
        }
      }(),
      ...);
  return ok;
}

template <class Self>
[[gnu::always_inline]] inline bool GetSelf(lua_State* L, Self*& self, std::string& err) {
  Box* b = ToBox(L, 1);
  CastResult r = b ? CastBox<Self>(b, self) : CastResult::WrongType;
  if (r == CastResult::Ok) [[likely]]
    return true;
  err = BadSelf(L, r == CastResult::Destroyed);
  return false;
}

template <class R, class Fn>
int CallAndPush(lua_State* L, Fn&& fn) {
  try {
    if constexpr (std::is_void_v<R>) {
      fn();
      return 0;
    } else {
      decltype(auto) r = fn();
      return PushResult<R>(L, std::forward<decltype(r)>(r));
    }
  } catch (const std::exception& e) {
    return Fail(L, std::string(CalleeName(L)) + ": " + e.what());
  } catch (...) {
    if (CaughtLuaError()) throw;
    return Fail(L, std::string(CalleeName(L)) + ": unknown C++ exception");
  }
}

// clang-format 14 would put the call of an immediately-called template lambda on a line of its own.
// clang-format off
// kMethod: self is Lua argument 1 and argument numbers in messages leave it out.
template <auto F, bool kMethod, class T = void>
int Invoke(lua_State* L) {
  using Tr = FnTraits<decltype(F)>;
  using Args = typename Tr::Args;
  constexpr size_t N = std::tuple_size_v<Args>;
  using Seq = std::make_index_sequence<N>;
  std::string err;
  auto storage = []<size_t... I>(std::index_sequence<I...>) {
    return std::tuple<typename Param<std::tuple_element_t<I, Args>>::Storage...>{};
  }(Seq{});
  if constexpr (Tr::kMember) {
    SelfOf<typename Tr::Self, T>* self = nullptr;
    if (!GetSelf(L, self, err)) return Fail(L, err);
    if (!GetArgs<Args>(L, 2, 1, storage, err, Seq{})) return Fail(L, err);
    return CallAndPush<typename Tr::Ret>(L, [&]() -> decltype(auto) {
      return [&]<size_t... I>(std::index_sequence<I...>) -> decltype(auto) {
        return (self->*F)(Param<std::tuple_element_t<I, Args>>::Forward(std::get<I>(storage))...);
      }(Seq{});
    });
  } else {
    // A free function bound as a method takes self as its first parameter.
    if constexpr (kMethod && N > 0) {
      using P0 = Param<std::tuple_element_t<0, Args>>;
      bool destroyed = false;
      if (!P0::Get(L, 1, std::get<0>(storage), destroyed)) [[unlikely]]
        return Fail(L, BadSelf(L, destroyed && ToBox(L, 1)));
      if constexpr (std::is_pointer_v<typename P0::Storage>) {
        if (!std::get<0>(storage)) [[unlikely]]
          return Fail(L, BadSelf(L, true));
      }
    }
    if (!GetArgs<Args>(L, 1, kMethod ? 1 : 0, storage, err, Seq{})) return Fail(L, err);
    return CallAndPush<typename Tr::Ret>(L, [&]() -> decltype(auto) {
      return [&]<size_t... I>(std::index_sequence<I...>) -> decltype(auto) {
        return F(Param<std::tuple_element_t<I, Args>>::Forward(std::get<I>(storage))...);
      }(Seq{});
    });
  }
}
// clang-format on

template <auto F, bool kMethod, class T = void>
int Entry(lua_State* L) {
  int n = Invoke<F, kMethod, T>(L);
  if (n < 0) return Raise(L);
  return n;
}

// Whether argument I fits. The self of a free function bound as a method fits by its class
// alone, as a member function's does: a destroyed self then fails with its own message.
template <class Args, size_t I, bool kFreeMethod>
bool ArgFits(lua_State* L, int idx) {
  using P = std::tuple_element_t<I, Args>;
  if constexpr (kFreeMethod && I == 0 && std::is_reference_v<P> && kIsBoundClass<std::remove_cvref_t<P>>) {
    Box* b = ToBox(L, idx);
    return b && b->cls->IsA(TypeKey<std::remove_cvref_t<P>>());
  } else {
    return Param<P>::Is(L, idx);
  }
}

// clang-format 14 would put the call of an immediately-called template lambda on a line of its own.
// clang-format off
// Whether the Lua arguments fit F: their count, then each one's type.
template <auto F, bool kMethod, class T = void>
bool Match(lua_State* L) {
  using Tr = FnTraits<decltype(F)>;
  using Args = typename Tr::Args;
  constexpr size_t N = std::tuple_size_v<Args>;
  int first = 1;
  if constexpr (Tr::kMember) {
    Box* b = ToBox(L, 1);
    if (!b || !b->cls->IsA(TypeKey<SelfOf<typename Tr::Self, T>>())) return false;
    first = 2;
  }
  int given = lua_gettop(L) - first + 1;
  if (given < RequiredArgs<Args>() || given > TotalArgs<Args>()) return false;
  [[maybe_unused]] auto idx = ArgIndices<Args>(first, std::make_index_sequence<N>{});
  return [&]<size_t... I>(std::index_sequence<I...>) {
    return (true && ... && ArgFits<Args, I, kMethod && !Tr::kMember>(L, idx[I]));
  }(std::make_index_sequence<N>{});
}
// clang-format on

// ---- properties and fields --------------------------------------------------------------
// Getters and setters are C functions that the class's __index / __newindex call with
// (self, key) or (self, key, value) at the bottom of the stack.

inline int FailProperty(lua_State* L, const std::string& what) {
  // The key in slot 2 names the property, since these functions carry no name of their own.
  std::string text = std::string("'") + (lua_tostring(L, 2) ? lua_tostring(L, 2) : "?") + "': " + what;
  lua_pushlstring(L, text.data(), text.size());
  return -1;
}

// Returns 0 with self set, or -1 with the message pushed. Callers must check before using self,
// which otherwise stays null.
template <class C>
int PropertySelf(lua_State* L, C*& self) {
  Box* b = ToBox(L, 1);
  CastResult r = b ? CastBox<C>(b, self) : CastResult::WrongType;
  if (r == CastResult::Ok) return 0;
  return FailProperty(L, r == CastResult::Destroyed ? "object is destroyed" : "bad self");
}

template <class M>
struct MemberTraits;
template <class T, class C>
struct MemberTraits<T C::*> {
  using Type = T;
  using Class = C;
};

template <auto G, class Self = void>
int InvokeGetter(lua_State* L) {
  using GT = decltype(G);
  try {
    if constexpr (std::is_member_object_pointer_v<GT>) {
      using C = SelfOf<typename MemberTraits<GT>::Class, Self>;
      using T = typename MemberTraits<GT>::Type;
      C* self = nullptr;
      if (PropertySelf(L, self) < 0) return -1;
      return PushResult<T&>(L, self->*G);
    } else if constexpr (std::is_member_function_pointer_v<GT>) {
      using Tr = FnTraits<GT>;
      SelfOf<typename Tr::Self, Self>* self = nullptr;
      if (PropertySelf(L, self) < 0) return -1;
      return PushResult<typename Tr::Ret>(L, (self->*G)());
    } else {
      // A free function taking the object: R f(C&) or R f(C*).
      using Tr = FnTraits<GT>;
      using P0 = std::tuple_element_t<0, typename Tr::Args>;
      using C = std::remove_cvref_t<std::remove_pointer_t<P0>>;
      C* self = nullptr;
      if (PropertySelf(L, self) < 0) return -1;
      if constexpr (std::is_pointer_v<P0>)
        return PushResult<typename Tr::Ret>(L, G(self));
      else
        return PushResult<typename Tr::Ret>(L, G(*self));
    }
  } catch (const std::exception& e) {
    return FailProperty(L, e.what());
  }
}

template <auto G, class Self = void>
int Getter(lua_State* L) {
  int n = InvokeGetter<G, Self>(L);
  return n < 0 ? Raise(L) : n;
}

// Reads the assigned value from slot 3, below the setter function. The conversion is finished
// before set runs, so a value of the wrong type leaves the property unchanged.
template <class V, class Set>
int SetValue(lua_State* L, Set&& set) {
  using P = Param<V>;
  typename P::Storage v{};
  bool destroyed = false;
  if (!P::Get(L, 3, v, destroyed)) {
    if (std::string why = MismatchOf<P>(L, 3); !why.empty()) return FailProperty(L, why);
    return FailProperty(L, P::Expected(L) + " expected, got " + (destroyed ? "a destroyed object" : TypeNameAt(L, 3)));
  }
  try {
    set(P::Forward(v));
  } catch (const std::exception& e) {
    return FailProperty(L, e.what());
  }
  return 0;
}

template <auto S, class Self = void>
int InvokeSetter(lua_State* L) {
  using ST = decltype(S);
  if constexpr (std::is_member_object_pointer_v<ST>) {
    using C = SelfOf<typename MemberTraits<ST>::Class, Self>;
    using T = typename MemberTraits<ST>::Type;
    C* self = nullptr;
    if (PropertySelf(L, self) < 0) return -1;
    return SetValue<const T&>(L, [&](const T& v) { self->*S = v; });
  } else if constexpr (std::is_member_function_pointer_v<ST>) {
    using Tr = FnTraits<ST>;
    using V = std::tuple_element_t<0, typename Tr::Args>;
    SelfOf<typename Tr::Self, Self>* self = nullptr;
    if (PropertySelf(L, self) < 0) return -1;
    return SetValue<V>(L, [&](auto&& v) { (self->*S)(std::forward<decltype(v)>(v)); });
  } else {
    using Tr = FnTraits<ST>;
    using P0 = std::tuple_element_t<0, typename Tr::Args>;
    using V = std::tuple_element_t<1, typename Tr::Args>;
    using C = std::remove_cvref_t<std::remove_pointer_t<P0>>;
    C* self = nullptr;
    if (PropertySelf(L, self) < 0) return -1;
    if constexpr (std::is_pointer_v<P0>)
      return SetValue<V>(L, [&](auto&& v) { S(self, std::forward<decltype(v)>(v)); });
    else
      return SetValue<V>(L, [&](auto&& v) { S(*self, std::forward<decltype(v)>(v)); });
  }
}

template <auto S, class Self = void>
int Setter(lua_State* L) {
  return InvokeSetter<S, Self>(L) < 0 ? Raise(L) : 0;
}

// Class-wide: a function R f() or a pointer to a variable.
template <auto G>
int InvokeStaticGetter(lua_State* L) {
  try {
    // A function pointer is a pointer too, so the second test is what separates a variable's
    // address from a function. This lets StaticField and StaticProperty share one getter.
    if constexpr (std::is_pointer_v<decltype(G)> && !std::is_function_v<std::remove_pointer_t<decltype(G)>>) {
      using T = std::remove_pointer_t<decltype(G)>;
      return PushResult<T&>(L, *G);
    } else {
      using Tr = FnTraits<decltype(G)>;
      return PushResult<typename Tr::Ret>(L, G());
    }
  } catch (const std::exception& e) {
    return FailProperty(L, e.what());
  }
}

template <auto G>
int StaticGetter(lua_State* L) {
  int n = InvokeStaticGetter<G>(L);
  return n < 0 ? Raise(L) : n;
}

template <auto S>
int InvokeStaticSetter(lua_State* L) {
  // StaticNewIndexFn leaves the class table, key and value in slots 1 to 3, the layout SetValue
  // expects. No self is looked up.
  if constexpr (std::is_pointer_v<decltype(S)> && !std::is_function_v<std::remove_pointer_t<decltype(S)>>) {
    using T = std::remove_pointer_t<decltype(S)>;
    return SetValue<const T&>(L, [&](const T& v) { *S = v; });
  } else {
    using Tr = FnTraits<decltype(S)>;
    using V = std::tuple_element_t<0, typename Tr::Args>;
    return SetValue<V>(L, [&](auto&& v) { S(std::forward<decltype(v)>(v)); });
  }
}

template <auto S>
int StaticSetter(lua_State* L) {
  return InvokeStaticSetter<S>(L) < 0 ? Raise(L) : 0;
}

// Bound like any free function, so Constructor<std::string>() becomes a New that takes one string
// and returns T by value. The arguments are already copies belonging to this call and can be moved
// on. Parentheses, not braces, keep an initializer-list constructor from being preferred.
template <class T, class... A>
T MakeValue(A... a) {
  return T(std::move(a)...);
}

}  // namespace lua::detail
