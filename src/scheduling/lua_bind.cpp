// The framework's repeating timer service for the scripts: TimerManager and its TimerInfo
// records. A script adds the manager where it wants one (start-up does not) and subscribes
// engine objects that implement TimerUpdate.
#include "lua/compat.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/object.h"
#include "framework/manager.h"
#include "lua/binder.h"
#include "scheduling/timer_info.h"
#include "scheduling/timer_manager.h"

namespace lua::bind {

namespace {

using Tessel::TimerInfo;
using Tessel::TimerManager;

// What a script holds of a record: the manager keeps the same record, so a stop or removal
// mark set either way is seen by both.
struct TimerInfoBox {
  std::shared_ptr<TimerInfo> info;
};

TimerInfoBox NewTimerInfo(const std::string& className, engine::Object* target) {
  if (!target) throw std::invalid_argument("TimerInfo: the target is nil or destroyed");
  auto* behaviour = dynamic_cast<Tessel::ITimerBehaviour*>(target);
  if (!behaviour)
    throw std::invalid_argument("TimerInfo: a " + std::string(target->TypeName()) + " has no TimerUpdate to call");
  return {std::make_shared<TimerInfo>(className, target, behaviour)};
}

int64_t Tick(TimerInfoBox& b) { return b.info->tick; }
void SetTick(TimerInfoBox& b, int64_t v) { b.info->tick = v; }
bool Stop(TimerInfoBox& b) { return b.info->stop; }
void SetStop(TimerInfoBox& b, bool v) { b.info->stop = v; }
bool Delete(TimerInfoBox& b) { return b.info->delete_; }
void SetDelete(TimerInfoBox& b, bool v) { b.info->delete_ = v; }
std::string ClassName(TimerInfoBox& b) { return b.info->className; }
void SetClassName(TimerInfoBox& b, const std::string& v) { b.info->className = v; }
engine::Object* Target(TimerInfoBox& b) { return b.info->target.Get(); }

void AddTimerEvent(TimerManager& m, TimerInfoBox& b) { m.AddTimerEvent(b.info); }
void RemoveTimerEvent(TimerManager& m, TimerInfoBox& b) { m.RemoveTimerEvent(b.info); }
void StopTimerEvent(TimerManager& m, TimerInfoBox& b) { m.StopTimerEvent(b.info); }
void ResumeTimerEvent(TimerManager& m, TimerInfoBox& b) { m.ResumeTimerEvent(b.info); }

}  // namespace

void Scheduling(State& s) {
  Class<TimerInfoBox>(s, "Tessel.TimerInfo")
      .Static<&NewTimerInfo>("New")
      .Property<&Tick, &SetTick>("tick")
      .Property<&Stop, &SetStop>("stop")
      .Property<&Delete, &SetDelete>("delete")
      .Property<&ClassName, &SetClassName>("className")
      .Property<&Target>("target");

  Class<TimerManager>(s, "Tessel.TimerManager")
      .Base<Tessel::Manager>("Tessel.Manager")
      .Property<&TimerManager::Interval, &TimerManager::SetInterval>("Interval")
      .Method<&TimerManager::StartTimer>("StartTimer")
      .Method<&TimerManager::StopTimer>("StopTimer")
      .Method<&AddTimerEvent>("AddTimerEvent")
      .Method<&RemoveTimerEvent>("RemoveTimerEvent")
      .Method<&StopTimerEvent>("StopTimerEvent")
      .Method<&ResumeTimerEvent>("ResumeTimerEvent");
}

}  // namespace lua::bind
