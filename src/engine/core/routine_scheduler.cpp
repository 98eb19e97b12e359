/*
 * Drives coroutines through the frame. Start and StartChild adopt a coroutine frame into a
 * RoutineState and run its first step at once; each co_await then records in that state what it
 * waits for, and the frame passes resume the ones that are due. Resume is the one place that runs
 * a coroutine, and it destroys the frame once the body has ended or was stopped while running.
 * Routines awaiting another are kept in its waiters list, not polled.
 */
#include "engine/core/routine_scheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

// ---- Routine and handles ---------------------------------------------------------------

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) { return Engine::Get().routines().StartChild(child, parent); }

bool RoutineHandle::IsRunning() const {
  auto s = state_.lock();
  return s && !s->finished && !s->stopped;
}

// An expired target counts as ended, so awaiting an old handle goes straight on.
bool RoutineHandle::Awaiter::await_ready() const noexcept {
  auto s = target.lock();
  return !s || s->finished || s->stopped;
}

bool RoutineHandle::Awaiter::await_suspend(Routine::Handle h) {
  auto s = target.lock();
  RoutineState* me = h.promise().state;
  // Returning false resumes the caller immediately, since a target that has ended would never wake
  // it.
  if (!s || !me || s->finished || s->stopped) return false;
  me->kind = WaitKind::Routine;
  s->waiters.push_back(me->self);
  return true;
}

// Called from await_suspend, while Resume is still on the stack. Timed waits store an absolute
// time on their own clock: 2.5 seconds begun at game time 10 gives until = 12.5.
void detail::SetWait(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> cond) {
  RoutineState* s = h.promise().state;
  if (!s) return;
  const TimeState& t = Engine::Get().time();
  s->kind = kind;
  s->waitFrame = t.frameCount;
  s->until = (kind == WaitKind::RealSeconds ? t.realtimeSinceStartup : t.time) + seconds;
  s->condition = std::move(cond);
}

// ---- Scheduler -------------------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() {
  for (auto& s : states_)
    if (s->handle) {
      s->handle.destroy();
      s->handle = {};
    }
}

// Takes over the coroutine frame: from here on the scheduler destroys it. The promise gets a raw
// pointer back to the state, which is how awaiters find it.
std::shared_ptr<RoutineState> RoutineScheduler::Adopt(Component* owner, Routine::Handle h) {
  auto s = std::make_shared<RoutineState>();
  s->handle = h;
  s->owner = owner;
  s->self = s;
  h.promise().state = s.get();
  states_.push_back(s);
  return s;
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
  auto s = Adopt(owner, routine.Release());
  Resume(s);
  return RoutineHandle(s);
}

bool RoutineScheduler::StartChild(Routine::Handle child, Routine::Handle parent) {
  RoutineState* p = parent.promise().state;
  if (!p) {  // awaited outside the scheduler: nothing can drive it
    child.destroy();
    return false;
  }
  auto s = Adopt(p->owner, child);
  Resume(s);
  // The parent is added to waiters only after this first step, so a child that ends in it cannot
  // also resume the parent; false alone lets the parent continue.
  if (s->finished || s->stopped) return false;
  p->kind = WaitKind::Routine;
  s->waiters.push_back(p->self);
  return true;
}

// The caller's shared pointer must outlive the call, because the routine may do anything while it
// runs, including stopping itself.
void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& keep) {
  RoutineState& s = *keep;
  if (s.finished || s.stopped || !s.handle) return;
  // Clear the old wait first; the next co_await inside resume() records the new one.
  s.kind = WaitKind::None;
  s.condition = nullptr;
  s.running = true;
  s.handle.resume();
  s.running = false;
  // Completion is tested before stopped, so a routine that stops itself and then runs to its end
  // counts as finished and wakes its waiters at once.
  if (s.handle.done()) {
    Finish(s);
  } else if (s.stopped) {
    s.handle.destroy();
    s.handle = {};
    WakeWaitersLater(s);
  }
}

// An exception ends only the routine that threw it: it is logged here, and waiters continue as
// after a normal end.
void RoutineScheduler::Finish(RoutineState& s) {
  if (auto err = s.handle.promise().error) {
    try {
      std::rethrow_exception(err);
    } catch (const std::exception& e) {
      Log::Errorf("Routine failed: {}", e.what());
    } catch (...) {
      Log::Error("Routine failed with an unknown error");
    }
  }
  s.finished = true;
  s.handle.destroy();
  s.handle = {};
  // A routine awaiting this one goes on at once, as if the wait had been a call.
  auto waiters = std::move(s.waiters);
  for (auto& w : waiters)
    if (auto ws = w.lock(); ws && ws->kind == WaitKind::Routine && !ws->stopped) Resume(ws);
}

void RoutineScheduler::WakeWaitersLater(RoutineState& s) {
  // A stopped routine releases its waiters on the next frame pass.
  for (auto& w : s.waiters)
    if (auto ws = w.lock(); ws && ws->kind == WaitKind::Routine) {
      // The wait becomes a next-frame wait with frame -1, which is below every frame count from 0
      // up, so the frame check in ResumeFrameWaits lets it through.
      ws->kind = WaitKind::NextFrame;
      ws->waitFrame = -1;
    }
  s.waiters.clear();
}

void RoutineScheduler::Stop(RoutineState& s) {
  if (s.finished || s.stopped) return;
  s.stopped = true;
  // A coroutine may only be destroyed while suspended, so for a running one just the flag is set.
  if (!s.running && s.handle) {
    s.handle.destroy();
    s.handle = {};
    WakeWaitersLater(s);
  }
  // A running routine is destroyed by Resume once it suspends.
}

void RoutineScheduler::StopAll(const Component* owner) {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i]->owner == owner) Stop(*states_[i]);
}

void RoutineScheduler::ResumeFrameWaits(int64_t frame, double gameTime, double realTime) {
  // The size is fixed up front, so routines started during the pass are not visited in it. The
  // shared pointer is copied because such a start can reallocate states_.
  const size_t n = states_.size();
  for (size_t i = 0; i < n; ++i) {
    std::shared_ptr<RoutineState> s = states_[i];
    // A wait begun in frame 7 is skipped in the pass for frame 7 and first looked at in frame 8,
    // so even a wait of 0 seconds takes a frame.
    if (s->finished || s->stopped || s->running || s->waitFrame >= frame) continue;
    bool due = false;
    switch (s->kind) {
      case WaitKind::NextFrame:
        due = true;
        break;
      case WaitKind::GameSeconds:
        due = gameTime >= s->until;
        break;
      case WaitKind::RealSeconds:
        due = realTime >= s->until;
        break;
      case WaitKind::Condition:
        due = !s->condition || s->condition();
        break;
      // End-of-frame waits have their own pass, and a routine awaiting another is resumed by
      // Finish or released by WakeWaitersLater.
      default:
        break;
    }
    if (due) Resume(s);
  }
}

void RoutineScheduler::ResumeEndOfFrame() {
  const size_t n = states_.size();
  for (size_t i = 0; i < n; ++i) {
    std::shared_ptr<RoutineState> s = states_[i];
    // There is no frame check here: a wait begun earlier in this same frame is due.
    if (s->kind == WaitKind::EndOfFrame && !s->finished && !s->stopped && !s->running) Resume(s);
  }
}

// Must not be called from inside a resume pass: those loops index up to a size taken beforehand,
// and erasing would shift the entries under them.
void RoutineScheduler::Collect() {
  std::erase_if(states_, [](const std::shared_ptr<RoutineState>& s) { return s->finished || s->stopped; });
}

}  // namespace engine
