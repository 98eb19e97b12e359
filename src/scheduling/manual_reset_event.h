#pragma once
// A flag with a signal: becoming set fires the signal, so every waiter resumes once.
// A handle, like the signal: copies share the flag.
#include <memory>

#include "scheduling/one_time_signal.h"

namespace ControlFlow {

class ManualResetEvent {
 public:
  explicit ManualResetEvent(bool set = false) : state_(std::make_shared<State>()) { state_->set_ = set; }

  bool IsSet() const { return state_->set_; }
  // Setting true fires the signal (again, for anyone who connected since); false only stores.
  void SetIsSet(bool value) {
    state_->set_ = value;
    if (value) state_->signal_.Call();
  }
  OneTimeSignal<>& Signal() const { return state_->signal_; }

 private:
  friend class Continuation;
  struct State {
    bool set_ = false;
    OneTimeSignal<> signal_;
  };
  std::shared_ptr<State> state_;
};

}  // namespace ControlFlow
