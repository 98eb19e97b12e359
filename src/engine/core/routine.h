#pragma once
// Routines: frame-resumed work written as C++20 coroutines.
//
//   engine::Routine Fade(Image* img) {
//     while (img->alpha > 0) { img->alpha -= 0.1f; co_await engine::NextFrame{}; }
//   }
//   component->StartRoutine(Fade(img));   // first step runs before this returns
//
// A function that "returns a routine" returns it unstarted; nothing runs until it is started
// on a component (or awaited from a running routine, which starts it on the same component).
//
// Callers build a lambda, std::function, string or other argument in a named local before the
// co_await and await that: gcc 12 destroys such temporaries of an awaited expression twice
// (scripts/check_coawait_temporaries.py flags the obvious forms).
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace engine {

class Component;
struct RoutineState;

enum class WaitKind { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds, Condition, Routine };

class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;  // set when started
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();  // an unstarted routine that is dropped never runs

  bool valid() const { return static_cast<bool>(handle_); }
  Handle Release() { return std::exchange(handle_, {}); }

  // co_await on an unstarted routine: starts it on the same component and waits for its end.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{Release()}; }

 private:
  Handle handle_;
};

// A started routine, as seen by its starter. Weak: it does not keep the routine alive.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool IsRunning() const;  // started, not finished and not stopped
  explicit operator bool() const { return !state_.expired(); }
  const std::weak_ptr<RoutineState>& state() const { return state_; }

  // co_await on a started routine: wait for its end (or for it being stopped).
  struct Awaiter {
    std::weak_ptr<RoutineState> target;
    bool await_ready() const noexcept;
    bool await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() const { return Awaiter{state_}; }

 private:
  std::weak_ptr<RoutineState> state_;
};

namespace detail {
// Records what a suspended routine waits on. Implemented by the scheduler.
void SetWait(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> cond);
}  // namespace detail

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { detail::SetWait(h, WaitKind::NextFrame, 0, {}); }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { detail::SetWait(h, WaitKind::EndOfFrame, 0, {}); }
  void await_resume() const noexcept {}
};

// Game seconds: scaled by the time scale (a scale of 0 never ends the wait).
struct WaitForSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { detail::SetWait(h, WaitKind::GameSeconds, seconds, {}); }
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { detail::SetWait(h, WaitKind::RealSeconds, seconds, {}); }
  void await_resume() const noexcept {}
};

// Checked once a frame, after the updates; resumes in the first frame it holds.
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { detail::SetWait(h, WaitKind::Condition, 0, std::move(condition)); }
  void await_resume() const noexcept {}
};

struct WaitWhile {
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    detail::SetWait(h, WaitKind::Condition, 0, [c = std::move(condition)] { return !c(); });
  }
  void await_resume() const noexcept {}
};

}  // namespace engine
