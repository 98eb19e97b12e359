#pragma once
// Cooperative tasks. A Continuation drives a SteppedRoutine one step at a time; every step ends by
// yielding a wait, which arranges for the continuation to be resumed: when a signal is
// called, a countdown runs out, or child routines finish. Resumption is synchronous: whoever
// calls the signal, expires the countdown or completes the child runs the next step inside
// that call, and errors from the step reach that caller.
//
// Ownership: whatever will resume a waiting continuation (the signal, the countdown, the
// child) holds it; the starter's pointer is optional. Waits hold signals and children only
// weakly for their clean-up, so an abandoned wait frees itself.
//
// Any-of and all-of over an empty list resume at once: there is nothing to wait for, and a
// wait that nothing can end would only hang its routine.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "scheduling/manual_reset_event.h"
#include "scheduling/one_time_signal.h"
#include "scheduling/one_time_timer_manager.h"
#include "scheduling/stepped_routine.h"

namespace ControlFlow {

using Action = std::function<void()>;
using YieldCallback = std::function<void(Continuation&)>;

class Continuation : public std::enable_shared_from_this<Continuation> {
 public:
  // Runs the first step before returning: a routine that ends without yielding has called
  // `completeCallback` by then. `exitCallback` runs when the continuation is exited first.
  static std::shared_ptr<Continuation> Start(SteppedRoutine enumerator, Action completeCallback = {},
                                             Action exitCallback = {});

  // Runs the next step.
  void Next();
  // Stops: the current wait detaches itself, then `exitCallback` runs. Nothing runs when the
  // continuation had already finished or been exited.
  void Exit();
  static void ExitContinuation(const std::shared_ptr<Continuation>& cont) {
    if (cont) cont->Exit();
  }
  bool IsComplete() const { return isComplete_; }

  // For custom waits: clean-up run if the continuation is exited during the current wait.
  void AddWaitExit(Action action);

  static Wait Yield(YieldCallback callback) { return callback; }

  static Wait WaitForSignal(const OneTimeSignal<>& signal);
  // Calls `callback` with the signal's values, then resumes.
  template <class... T>
  requires(sizeof...(T) >= 1 && sizeof...(T) <= 4) static Wait
      WaitForSignal(const OneTimeSignal<T...>& signal, const std::type_identity_t<Delegate<T...>>& callback) {
    return SignalWait<T...>(signal.Weak(), callback);
  }
  // A countdown of `t` on `manager`, which must outlive the wait.
  static Wait WaitForSeconds(float t, OneTimeTimerManager& manager);
  static Wait WaitForNextContinuation(SteppedRoutine next, Action exitCallback = {});
  // Resumes when the first child finishes; the others are exited (or never started).
  static Wait WaitForAnyContinuation(std::vector<SteppedRoutine> arrays);
  // Resumes once, when the last child finishes.
  static Wait WaitForAllContinuation(std::vector<SteppedRoutine> arrays);
  static Wait WaitForManualResetEvent(const ManualResetEvent& eve);

  // The tasks hold their signal or event weakly: a task whose signal is dropped before it
  // fires is freed with it instead of keeping it alive from its own frame.
  static SteppedRoutine SignalTask(const OneTimeSignal<>& signal, Action callback);
  template <class... T>
  requires(sizeof...(T) >= 1 && sizeof...(T) <= 3) static SteppedRoutine
      SignalTask(const OneTimeSignal<T...>& signal, const std::type_identity_t<Delegate<T...>>& callback) {
    return TypedSignalTask<T...>(signal.Weak(), callback);
  }
  static SteppedRoutine WaitForSecondsTask(float t, OneTimeTimerManager& mgr, Action callback);
  static SteppedRoutine WaitForManualResetEventTask(const ManualResetEvent& eve, Action callback);

  Continuation(const Continuation&) = delete;
  Continuation& operator=(const Continuation&) = delete;

 private:
  struct Private {};

 public:
  // Use Start.
  Continuation(Private, SteppedRoutine enumerator, Action complete, Action exit)
      : enumerator_(std::move(enumerator)), onComplete_(std::move(complete)), onExit_(std::move(exit)) {}

 private:
  static void ExitAll(const std::vector<std::weak_ptr<Continuation>>& children);

  // Every signal wait: resume (after `callback`, when set) on the next call of the signal.
  // Waits are built from arguments that live in the routine's frame until it resumes, so
  // they hold the signal weakly; a signal gone before the wait starts can never resume it.
  template <class... T>
  static Wait SignalWait(std::weak_ptr<typename OneTimeSignal<T...>::State> weak,
                         std::type_identity_t<Delegate<T...>> callback);
  template <class... T>
  static SteppedRoutine TypedSignalTask(std::weak_ptr<typename OneTimeSignal<T...>::State> weak,
                                        std::type_identity_t<Delegate<T...>> callback) {
    Wait wait = SignalWait<T...>(weak, callback);
    co_yield std::move(wait);
  }
  static SteppedRoutine SignalTaskBody(std::weak_ptr<OneTimeSignal<>::State> weak, Action callback);
  static SteppedRoutine EventTaskBody(std::weak_ptr<ManualResetEvent::State> weak, Action callback);

  SteppedRoutine enumerator_;
  bool isComplete_ = false;
  bool running_ = false;    // inside the routine's own step
  SteppedRoutine dropped_;  // exited from inside its own step: freed once the step returns
  Action onComplete_;
  std::vector<Action> onWaitExit_;
  Action onExit_;
};

template <class... T>
Wait Continuation::SignalWait(std::weak_ptr<typename OneTimeSignal<T...>::State> weak,
                              std::type_identity_t<Delegate<T...>> callback) {
  return [weak = std::move(weak), callback = std::move(callback)](Continuation& c) {
    auto state = weak.lock();
    if (!state) return;
    Delegate<T...> resume([self = c.shared_from_this(), callback](const T&... values) {
      if (callback) callback(values...);
      self->Next();
    });
    state->callback_.push_back(resume);
    c.AddWaitExit([weak, key = resume.GetKey()] { OneTimeSignal<T...>::RemoveIfAlive(weak, key); });
  };
}

}  // namespace ControlFlow
