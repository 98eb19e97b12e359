#include "scheduling/one_time_timer_manager.h"

#include <iterator>
#include <stdexcept>
#include <utility>

namespace ControlFlow {

std::shared_ptr<OneTimeTimer> OneTimeTimerManager::Start(float t, Delegate<> callback) {
  auto timer = OneTimeTimer::Create();
  timerList_.push_front(timer);
  timer->Start(t, std::move(callback));
  return timer;
}

void OneTimeTimerManager::Update() {
  if (timerList_.empty()) return;
  // Nested walks would erase nodes under the outer one.
  if (updating_) throw std::logic_error("OneTimeTimerManager::Update called from one of its own callbacks");
  updating_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{updating_};
  // Timers started during the walk go in front of `first` and are not reached this time.
  const auto first = timerList_.begin();
  auto it = std::prev(timerList_.end());
  while (true) {
    const bool atFirst = it == first;
    // The list's reference keeps the timer alive through its callback.
    const bool finished = (*it)->Update(scale_);
    auto next = atFirst ? it : std::prev(it);
    if (finished) timerList_.erase(it);
    if (atFirst) break;
    it = next;
  }
}

}  // namespace ControlFlow
