#pragma once
// Polls one-shot KvTimers every frame, in creation order. The start-up command adds it to
// "GameManager"; the instance makes itself KvTimerManager::Instance() at creation.
#include <any>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "scheduling/kv_timer.h"

class KvTimerManager : public engine::Component {
 public:
  COVE_TYPE_NAME(KvTimerManager)

  // The live manager, or null when none exists.
  static KvTimerManager* Instance();

  std::shared_ptr<KvTimer> SetTimer(float _time, KvTimer::TimerFunc _func);
  // Creates a timer starting now and appends it. It fires on the first frame whose game time
  // exceeds now by more than `_time`, never within this call.
  std::shared_ptr<KvTimer> SetTimer(float _time, KvTimer::TimerFunc _func, std::any _obj);
  void ReleaseTimer(const std::shared_ptr<KvTimer>& _timer);

  size_t TimerCount() const { return m_listTimer.size(); }

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  std::vector<std::shared_ptr<KvTimer>> m_listTimer;
};

template <class D>
void Describe(D& d, engine::Of<KvTimerManager>) {
  d.template Base<engine::Component>("Component");
}
