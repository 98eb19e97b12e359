#pragma once
// A callback that can be removed again: listener tables and signals remove "the last
// registration of this handler", so a handler needs an identity, which std::function lacks.
//
// Identity rules:
//   - a plain function pointer is itself: two delegates of the same function are equal;
//   - an object with a member function (Delegate<int>(this, &Foo::OnHit)) is that pair;
//   - any other callable (a lambda) gets a fresh identity; copies of the delegate share it,
//     so keep the delegate you added if you mean to remove it later.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace ControlFlow {

namespace detail {
// Enough room for a member function pointer (two words on the Itanium ABI).
using MethodBytes = std::array<unsigned char, 2 * sizeof(void*)>;

template <class P>
MethodBytes BytesOf(const P& p) {
  static_assert(sizeof(P) <= sizeof(MethodBytes), "pointer too large for a delegate key");
  MethodBytes out{};
  std::memcpy(out.data(), &p, sizeof(P));
  return out;
}
}  // namespace detail

template <class... A>
class Delegate {
 public:
  using Function = std::function<void(const A&...)>;

  Delegate() = default;
  Delegate(std::nullptr_t) {}

  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, Delegate> &&
           !std::is_same_v<std::remove_cvref_t<F>, std::nullptr_t> &&
           std::is_invocable_v<std::remove_cvref_t<F>&, const A&...>)
      Delegate(F&& f) {  // NOLINT: implicit, so lambdas and functions pass where a delegate is asked
    using D = std::decay_t<F>;
    if constexpr (std::is_pointer_v<D> && std::is_function_v<std::remove_pointer_t<D>>) {
      if (!f) return;
      method_ = detail::BytesOf(f);
    } else if constexpr (std::is_same_v<D, Function>) {
      if (!f) return;
    }
    fn_ = std::make_shared<const Function>(std::forward<F>(f));
    if (object_ == nullptr && method_ == detail::MethodBytes{}) object_ = fn_.get();
  }

  // An object and one of its member functions; equal to any other delegate of the same pair.
  template <class C, class M>
  requires std::is_member_function_pointer_v<M C::*> Delegate(C* object, M C::*method)
      : fn_(std::make_shared<const Function>([object, method](const A&... a) { (object->*method)(a...); })),
        object_(object),
        method_(detail::BytesOf(method)) {}

  explicit operator bool() const { return static_cast<bool>(fn_); }
  void operator()(const A&... a) const { (*fn_)(a...); }

  bool operator==(const Delegate& other) const {
    return fn_ && other.fn_ && object_ == other.object_ && method_ == other.method_;
  }

  // The identity without the callable: lets a clean-up find a registration again without
  // keeping what the callable captured alive.
  class Key {
   public:
    Key() = default;

   private:
    friend class Delegate;
    std::weak_ptr<const Function> fn_;
    const void* object_ = nullptr;
    detail::MethodBytes method_{};
    bool ownIdentity_ = false;  // identity is the callable itself (a lambda)
  };
  Key GetKey() const {
    Key k;
    k.fn_ = fn_;
    k.object_ = object_;
    k.method_ = method_;
    k.ownIdentity_ = fn_ && object_ == fn_.get();
    return k;
  }
  bool Is(const Key& key) const {
    if (!fn_) return false;
    // Same control block, even after the callable is gone: no address reuse can fool it.
    if (key.ownIdentity_) return !key.fn_.owner_before(fn_) && !fn_.owner_before(key.fn_);
    return object_ == key.object_ && method_ == key.method_;
  }

 private:
  std::shared_ptr<const Function> fn_;
  const void* object_ = nullptr;
  detail::MethodBytes method_{};
};

// The argument types of a callable with one fixed operator() (lambdas, functions, delegates).
template <class... A>
struct ArgList {};

template <class F>
struct CallableArgs : CallableArgs<decltype(&F::operator())> {};
template <class R, class... A>
struct CallableArgs<R (*)(A...)> {
  using type = ArgList<std::decay_t<A>...>;
};
template <class R, class... A>
struct CallableArgs<R(A...)> {
  using type = ArgList<std::decay_t<A>...>;
};
template <class R, class C, class... A>
struct CallableArgs<R (C::*)(A...) const> {
  using type = ArgList<std::decay_t<A>...>;
};
template <class R, class C, class... A>
struct CallableArgs<R (C::*)(A...)> {
  using type = ArgList<std::decay_t<A>...>;
};
template <class... A>
struct CallableArgs<Delegate<A...>> {
  using type = ArgList<A...>;
};

template <class F>
using CallableArgsOf = typename CallableArgs<std::remove_cvref_t<F>>::type;

}  // namespace ControlFlow
