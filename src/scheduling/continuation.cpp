#include "scheduling/continuation.h"

#include <stdexcept>

namespace ControlFlow {

std::shared_ptr<Continuation> Continuation::Start(SteppedRoutine enumerator, Action completeCallback,
                                                  Action exitCallback) {
  auto c = std::make_shared<Continuation>(Private{}, std::move(enumerator), std::move(completeCallback),
                                          std::move(exitCallback));
  c->Next();
  return c;
}

void Continuation::AddWaitExit(Action action) {
  if (action) onWaitExit_.push_back(std::move(action));
}

void Continuation::Next() {
  if (isComplete_) return;
  // Resuming a coroutine that is running is undefined; say so instead.
  if (running_) throw std::logic_error("Continuation resumed from inside its own step: " + enumerator_.ToString());
  // Whoever resumed us may hold the last reference inside a callback it is about to drop.
  auto self = shared_from_this();
  bool yielded = false;
  {
    running_ = true;
    struct StepEnd {
      Continuation& c;
      ~StepEnd() {
        c.running_ = false;
        c.dropped_ = SteppedRoutine{};
      }
    } stepEnd{*this};
    yielded = enumerator_.MoveNext();
  }
  if (!yielded) {
    if (isComplete_) return;  // exited during its last step
    isComplete_ = true;
    // A finished continuation never runs its clean-ups; let go of what they hold.
    onWaitExit_.clear();
    onExit_ = nullptr;
    if (Action complete = std::exchange(onComplete_, nullptr)) complete();
    return;
  }
  onWaitExit_.clear();               // the previous wait is over
  if (!enumerator_.valid()) return;  // the routine exited its own continuation
  Wait wait = enumerator_.TakeCurrent();
  if (!wait) throw std::runtime_error("Continuation yield return null : " + enumerator_.ToString());
  wait(*this);
}

void Continuation::Exit() {
  auto self = weak_from_this().lock();  // callbacks below may drop the last other reference
  const bool wasComplete = isComplete_;
  isComplete_ = true;
  if (running_)
    dropped_ = std::move(enumerator_);
  else
    enumerator_ = SteppedRoutine{};
  onComplete_ = nullptr;
  if (!onWaitExit_.empty()) {
    std::vector<Action> waitExit = std::move(onWaitExit_);
    onWaitExit_.clear();
    if (!wasComplete)
      for (auto& action : waitExit) action();
  }
  if (Action exit = std::exchange(onExit_, nullptr); exit && !wasComplete) exit();
}

void Continuation::ExitAll(const std::vector<std::weak_ptr<Continuation>>& children) {
  for (const auto& weak : children)
    if (auto child = weak.lock()) child->Exit();
}

Wait Continuation::WaitForSignal(const OneTimeSignal<>& signal) { return SignalWait<>(signal.Weak(), nullptr); }

Wait Continuation::WaitForSeconds(float t, OneTimeTimerManager& manager) {
  return [t, &manager](Continuation& c) {
    auto timer = manager.Start(t, [self = c.shared_from_this()] {
      self->onWaitExit_.clear();
      self->Next();
    });
    c.AddWaitExit([weak = std::weak_ptr<OneTimeTimer>(timer)] {
      if (auto tm = weak.lock()) tm->Clear();
    });
  };
}

Wait Continuation::WaitForNextContinuation(SteppedRoutine next, Action exitCallback) {
  auto holder = std::make_shared<SteppedRoutine>(std::move(next));
  return [holder, exitCallback](Continuation& c) {
    auto child = Start(
        std::move(*holder), [self = c.shared_from_this()] { self->Next(); }, exitCallback);
    // A child that finished at once has resumed us already; there is nothing to clean up.
    if (!child->IsComplete())
      c.AddWaitExit([weak = std::weak_ptr<Continuation>(child)] {
        if (auto ch = weak.lock()) ch->Exit();
      });
  };
}

namespace {
struct Group {
  bool stopped = false;
  size_t target = 0;
  size_t counter = 0;
  std::vector<std::weak_ptr<Continuation>> children;
};
}  // namespace

Wait Continuation::WaitForAnyContinuation(std::vector<SteppedRoutine> arrays) {
  auto holder = std::make_shared<std::vector<SteppedRoutine>>(std::move(arrays));
  return [holder](Continuation& c) {
    auto self = c.shared_from_this();
    if (holder->empty()) {
      self->Next();
      return;
    }
    auto group = std::make_shared<Group>();
    for (auto& routine : *holder) {
      auto child = Start(std::move(routine), [self, group] {
        if (group->stopped) return;
        group->stopped = true;
        ExitAll(group->children);  // the finished one is complete: its exit does nothing
        self->Next();
      });
      if (group->stopped) return;  // finished at once: later routines never start
      group->children.push_back(child);
    }
    c.AddWaitExit([group] { ExitAll(group->children); });
  };
}

Wait Continuation::WaitForAllContinuation(std::vector<SteppedRoutine> arrays) {
  auto holder = std::make_shared<std::vector<SteppedRoutine>>(std::move(arrays));
  return [holder](Continuation& c) {
    auto self = c.shared_from_this();
    if (holder->empty()) {
      self->Next();
      return;
    }
    auto group = std::make_shared<Group>();
    group->target = holder->size();
    Action complete = [self, group] {
      if (group->stopped || ++group->counter < group->target) return;
      group->stopped = true;
      self->Next();
    };
    for (auto& routine : *holder) {
      auto child = Start(std::move(routine), complete);
      if (group->stopped) return;
      group->children.push_back(child);
    }
    c.AddWaitExit([group] { ExitAll(group->children); });
  };
}

Wait Continuation::WaitForManualResetEvent(const ManualResetEvent& eve) {
  return WaitForNextContinuation(WaitForManualResetEventTask(eve, nullptr), nullptr);
}

SteppedRoutine Continuation::SignalTask(const OneTimeSignal<>& signal, Action callback) {
  return SignalTaskBody(signal.Weak(), std::move(callback));
}

SteppedRoutine Continuation::SignalTaskBody(std::weak_ptr<OneTimeSignal<>::State> weak, Action callback) {
  Wait wait = SignalWait<>(std::move(weak), nullptr);
  co_yield std::move(wait);
  if (callback) callback();
}

SteppedRoutine Continuation::WaitForSecondsTask(float t, OneTimeTimerManager& mgr, Action callback) {
  co_yield WaitForSeconds(t, mgr);
  if (callback) callback();
}

SteppedRoutine Continuation::WaitForManualResetEventTask(const ManualResetEvent& eve, Action callback) {
  return EventTaskBody(eve.state_, std::move(callback));
}

SteppedRoutine Continuation::EventTaskBody(std::weak_ptr<ManualResetEvent::State> weak, Action callback) {
  bool set = false;
  std::weak_ptr<OneTimeSignal<>::State> signal;
  if (auto event = weak.lock()) {  // not kept past this block: the frame would hold the event
    set = event->set_;
    signal = event->signal_.Weak();
  }
  // A dropped event can never be set: the wait below then installs nothing.
  if (!set) {
    Wait wait = SignalWait<>(std::move(signal), nullptr);
    co_yield std::move(wait);
  }
  if (callback) callback();
}

}  // namespace ControlFlow
