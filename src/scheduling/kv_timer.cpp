#include "scheduling/kv_timer.h"

#include <utility>

#include "engine/core/time.h"

KvTimer::KvTimer(float time, TimerFunc func, std::any obj)
    : time_(time), func_(std::move(func)), obj_(std::move(obj)), beginTime_(static_cast<float>(engine::Time::time())) {}

void KvTimer::Execution() {
  if (func_) func_(obj_);
  released_ = true;
}

bool KvTimer::Update() { return Update(static_cast<float>(engine::Time::time())); }

bool KvTimer::Update(float now) {
  if (released_) return true;
  if (now - beginTime_ > time_) {
    // Released before the call: a callback that polls or releases this timer sees it done.
    released_ = true;
    if (func_) func_(obj_);
    return true;
  }
  return false;
}
