/*
 * Keeps a list of shared timer entries and calls TimerUpdate on their targets from a repeating
 * invoke that OnStart sets up. Removing, stopping and resuming only set flags on an entry found in
 * the list. Run reads those flags on each pass and is the only place that erases entries.
 */
#include "scheduling/timer_manager.h"

#include <algorithm>

#include "framework/app_const.h"

namespace Tessel {

void TimerManager::OnStart() { StartTimer(static_cast<float>(AppConst::TimerInterval)); }

void TimerManager::StartTimer(float value) {
  interval = value;
  InvokeRepeating("Run", 0, value, [this] { Run(); });
}

void TimerManager::StopTimer() { CancelInvoke("Run"); }

bool TimerManager::Holds(const std::shared_ptr<TimerInfo>& info) const {
  return info && std::find(objects.begin(), objects.end(), info) != objects.end();
}

void TimerManager::AddTimerEvent(const std::shared_ptr<TimerInfo>& info) {
  if (info && !Holds(info)) objects.push_back(info);
}

void TimerManager::RemoveTimerEvent(const std::shared_ptr<TimerInfo>& info) {
  if (Holds(info)) info->delete_ = true;
}

void TimerManager::StopTimerEvent(const std::shared_ptr<TimerInfo>& info) {
  if (Holds(info)) info->stop = true;
}

void TimerManager::ResumeTimerEvent(const std::shared_ptr<TimerInfo>& info) {
  if (Holds(info)) info->delete_ = false;
}

void TimerManager::Run() {
  if (objects.empty()) return;
  // Index loop over the entries present at the start: a target may subscribe others.
  const size_t count = objects.size();
  for (size_t i = 0; i < count && i < objects.size(); ++i) {
    // The copy keeps the entry valid when TimerUpdate adds a subscriber and the vector
    // reallocates.
    std::shared_ptr<TimerInfo> info = objects[i];
    if (info->delete_ || info->stop) continue;
    // A destroyed target is skipped (tick counts calls); it leaves when it is removed.
    ITimerBehaviour* behaviour = info->Behaviour();
    if (!behaviour) continue;
    behaviour->TimerUpdate();
    info->tick++;
  }
  // Backwards, so an erase shifts only entries already checked: with B and C marked in A, B, C,
  // index 2 goes first, then index 1.
  for (size_t i = objects.size(); i-- > 0;)
    if (objects[i]->delete_) objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace Tessel
