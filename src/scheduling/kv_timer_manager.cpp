#include "scheduling/kv_timer_manager.h"

#include <utility>

#include "engine/core/object.h"
#include "engine/core/time.h"

namespace {
engine::Ref<KvTimerManager> m_instance;
}

KvTimerManager* KvTimerManager::Instance() { return m_instance.Get(); }

void KvTimerManager::OnCreate() { m_instance = this; }

void KvTimerManager::OnDestroy() {
  if (m_instance.Get() == this) m_instance.Reset();
}

std::shared_ptr<KvTimer> KvTimerManager::SetTimer(float _time, KvTimer::TimerFunc _func) {
  return SetTimer(_time, std::move(_func), std::any{});
}

std::shared_ptr<KvTimer> KvTimerManager::SetTimer(float _time, KvTimer::TimerFunc _func, std::any _obj) {
  auto timer = std::make_shared<KvTimer>(_time, std::move(_func), std::move(_obj));
  m_listTimer.push_back(timer);
  return timer;
}

void KvTimerManager::ReleaseTimer(const std::shared_ptr<KvTimer>& _timer) {
  if (_timer) _timer->Release();
}

void KvTimerManager::OnUpdate() {
  // One pass that keeps the order and drops finished timers in place (removing them one by
  // one would cost a shift per timer when many fall due together). Timers appended by a
  // callback are polled in the same pass. `write` trails `read`; slots between them are empty.
  // If a callback throws, its timer (already released) is dropped at the next poll.
  size_t write = 0;
  size_t read = 0;
  struct Compact {
    std::vector<std::shared_ptr<KvTimer>>& list;
    size_t& write;
    size_t& read;
    // Also on an error from a callback: keep the timers not yet polled, close the gap.
    ~Compact() {
      for (; read < list.size(); ++read)
        if (list[read]) {
          if (write != read) list[write] = std::move(list[read]);
          ++write;
        }
      list.resize(write);
    }
  } compact{m_listTimer, write, read};
  // Timers created during the walk start at this same game time, so one reading serves all.
  const float now = static_cast<float>(engine::Time::time());
  for (; read < m_listTimer.size(); ++read) {
    // A callback may append (and reallocate the list); the timer itself stays put.
    KvTimer* timer = m_listTimer[read].get();
    if (timer->Update(now)) {
      m_listTimer[read].reset();
    } else {
      if (write != read) m_listTimer[write] = std::move(m_listTimer[read]);
      ++write;
    }
  }
}
