#pragma once
// A resumable sequence for continuations: a C++20 coroutine that yields waits.
//
//   ControlFlow::SteppedRoutine Intro(ControlFlow::OneTimeSignal<> tapped) {
//     co_yield ControlFlow::Continuation::WaitForSignal(tapped);
//     ShowMenu();
//   }
//
// Each MoveNext runs the body up to its next co_yield (or its end). Nothing runs before the
// first MoveNext; a routine dropped unstarted never runs. Named apart from engine::Routine,
// the frame-driven coroutine of components, which starts at once and is resumed by frames.
#include <coroutine>
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace ControlFlow {

class Continuation;

// A wait: given the waiting continuation, arranges for it to be resumed later.
// Routines build a wait from lambdas or other temporaries in a named local and yield that:
// gcc 12 destroys such temporaries of a co_yield expression twice.
using Wait = std::function<void(Continuation&)>;

class SteppedRoutine {
 public:
  struct promise_type {
    Wait current;
    std::exception_ptr error;

    SteppedRoutine get_return_object() {
      return SteppedRoutine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    // By reference: the yielded temporary lives in the frame until the step after this one,
    // so it is emptied here rather than left holding what the wait captured.
    std::suspend_always yield_value(Wait&& wait) {
      current = std::move(wait);
      wait = nullptr;
      return {};
    }
    std::suspend_always yield_value(const Wait& wait) {
      current = wait;
      return {};
    }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  SteppedRoutine() = default;
  SteppedRoutine(SteppedRoutine&& other) noexcept
      : handle_(std::exchange(other.handle_, {})), name_(std::move(other.name_)) {}
  SteppedRoutine& operator=(SteppedRoutine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
      name_ = std::move(other.name_);
    }
    return *this;
  }
  SteppedRoutine(const SteppedRoutine&) = delete;
  SteppedRoutine& operator=(const SteppedRoutine&) = delete;
  ~SteppedRoutine() {
    if (handle_) handle_.destroy();
  }

  bool valid() const { return static_cast<bool>(handle_); }

  // Runs to the next co_yield: true when it yielded (the wait is in TakeCurrent), false when
  // it finished. An error thrown by the body is rethrown here, and the routine is finished.
  bool MoveNext() {
    // A local copy: the step may move this routine elsewhere (its continuation exited).
    const Handle h = handle_;
    if (!h || h.done()) return false;
    h.resume();
    if (auto error = std::exchange(h.promise().error, nullptr)) std::rethrow_exception(error);
    return !h.done();
  }
  Wait TakeCurrent() { return handle_ ? std::exchange(handle_.promise().current, nullptr) : Wait{}; }

  // A name for messages about this routine.
  SteppedRoutine&& Named(std::string name) && {
    name_ = std::move(name);
    return std::move(*this);
  }
  std::string ToString() const { return name_.empty() ? "ControlFlow::SteppedRoutine" : name_; }

 private:
  explicit SteppedRoutine(Handle h) : handle_(h) {}
  Handle handle_;
  std::string name_;
};

}  // namespace ControlFlow
