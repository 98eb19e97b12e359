#pragma once
// A signal whose registrations fire at most once: Call empties it first, then calls every
// registration in the order of connection. A callback connected during a Call waits for the
// next Call. OneTimeSignal<> carries no values; OneTimeSignal<int, std::string> carries two.
//
// A signal is a handle: copies refer to the same registrations, so a wait can hold on to the
// signal it listens to. Runs on the caller's thread, without locks.
#include <memory>
#include <utility>
#include <vector>

#include "scheduling/delegate.h"

namespace ControlFlow {

template <class... T>
class OneTimeSignal {
  static_assert(sizeof...(T) <= 4, "signals carry at most four values");

 public:
  using Callback = Delegate<T...>;

  OneTimeSignal() : state_(std::make_shared<State>()) {}

  void Connect(Callback callback) {
    if (callback) state_->callback_.push_back(std::move(callback));
  }
  // Removes the last registration of `callback`; an unknown callback changes nothing.
  void Remove(const Callback& callback) { RemoveFrom(*state_, callback); }
  bool IsEmpty() const { return state_->callback_.empty(); }
  void Clear() { state_->callback_.clear(); }

  // An error thrown by a registration reaches the caller; registrations after it are dropped
  // with the rest, as each fires at most once.
  void Call(const T&... values) {
    if (state_->callback_.empty()) return;
    std::vector<Callback> fired = std::move(state_->callback_);
    state_->callback_.clear();
    for (const auto& callback : fired) callback(values...);
  }

  bool operator==(const OneTimeSignal& other) const { return state_ == other.state_; }

 private:
  struct State {
    std::vector<Callback> callback_;
  };
  friend class Continuation;

  template <class Match>
  static void RemoveLast(State& state, const Match& match) {
    auto& list = state.callback_;
    for (size_t i = list.size(); i-- > 0;)
      if (match(list[i])) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }
  static void RemoveFrom(State& state, const Callback& callback) {
    RemoveLast(state, [&](const Callback& c) { return c == callback; });
  }
  // Lets a wait undo its registration without keeping the signal or the waiter alive.
  std::weak_ptr<State> Weak() const { return state_; }
  static void RemoveIfAlive(const std::weak_ptr<State>& weak, const typename Callback::Key& key) {
    if (auto s = weak.lock()) RemoveLast(*s, [&](const Callback& c) { return c.Is(key); });
  }

  std::shared_ptr<State> state_;
};

}  // namespace ControlFlow
