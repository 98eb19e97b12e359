#pragma once
// The framework's repeating timer service: every `Interval` seconds it calls TimerUpdate on
// each subscribed target that is neither stopped nor marked for removal.
#include <memory>
#include <vector>

#include "framework/manager.h"
#include "scheduling/timer_info.h"

namespace Tessel {

class TimerManager : public Manager {
 public:
  COVE_TYPE_NAME(TimerManager)

  float Interval() const { return interval; }
  void SetInterval(float value) { interval = value; }

  // Runs now and then every `value` seconds, through the component's repeating invoke.
  void StartTimer(float value);
  void StopTimer();

  void AddTimerEvent(const std::shared_ptr<TimerInfo>& info);
  // Marks for removal at the end of the next run.
  void RemoveTimerEvent(const std::shared_ptr<TimerInfo>& info);
  void StopTimerEvent(const std::shared_ptr<TimerInfo>& info);
  // Clears the removal mark; a stopped entry stays stopped.
  void ResumeTimerEvent(const std::shared_ptr<TimerInfo>& info);

  void Run();
  const std::vector<std::shared_ptr<TimerInfo>>& Objects() const { return objects; }

  void OnStart() override;

 private:
  bool Holds(const std::shared_ptr<TimerInfo>& info) const;

  float interval = 0;
  std::vector<std::shared_ptr<TimerInfo>> objects;
};

// The records' operations convert the scripts' handles, in the binding.
template <class D>
void Describe(D& d, engine::Of<TimerManager>) {
  d.template Base<Manager>("Tessel.Manager")
      .template Property<&TimerManager::Interval, &TimerManager::SetInterval>("Interval")
      .template Method<&TimerManager::StartTimer>("StartTimer")
      .template Method<&TimerManager::StopTimer>("StopTimer");
}

}  // namespace Tessel
