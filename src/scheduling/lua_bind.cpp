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

// The record's members through the box.
template <auto M>
auto Read(TimerInfoBox& b) {
  return (*b.info).*M;
}
template <auto M>
void Write(TimerInfoBox& b, const std::remove_cvref_t<decltype((*b.info).*M)>& v) {
  (*b.info).*M = v;
}
engine::Object* Target(TimerInfoBox& b) { return b.info->target.Get(); }
// The manager's operations on the record a box holds.
template <void (TimerManager::*F)(const std::shared_ptr<TimerInfo>&)>
void WithRecord(TimerManager& m, TimerInfoBox& b) {
  (m.*F)(b.info);
}

}  // namespace

void Scheduling(State& s) {
  Class<TimerInfoBox>(s, "Tessel.TimerInfo")
      .Static<&NewTimerInfo>("New")
      .Property<&Read<&TimerInfo::tick>, &Write<&TimerInfo::tick>>("tick")
      .Property<&Read<&TimerInfo::stop>, &Write<&TimerInfo::stop>>("stop")
      .Property<&Read<&TimerInfo::delete_>, &Write<&TimerInfo::delete_>>("delete")
      .Property<&Read<&TimerInfo::className>, &Write<&TimerInfo::className>>("className")
      .Property<&Target>("target");

  Bind<TimerManager>(s, "Tessel.TimerManager")
      .Method<&WithRecord<&TimerManager::AddTimerEvent>>("AddTimerEvent")
      .Method<&WithRecord<&TimerManager::RemoveTimerEvent>>("RemoveTimerEvent")
      .Method<&WithRecord<&TimerManager::StopTimerEvent>>("StopTimerEvent")
      .Method<&WithRecord<&TimerManager::ResumeTimerEvent>>("ResumeTimerEvent");
}

}  // namespace lua::bind
