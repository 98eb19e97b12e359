/*
 * Registers three component types with the engine's registry, each behind a name check that leaves
 * an entry already there in place.
 */
#include "scheduling/scheduling_components.h"

#include "engine/core/component_registry.h"
#include "scheduling/delay.h"
#include "scheduling/kv_timer_manager.h"
#include "scheduling/timer_manager.h"

void RegisterSchedulingComponents() {
  auto& r = engine::ComponentRegistry::Get();
  if (!r.Contains("Delay")) r.Register<Delay>();
  if (!r.Contains("KvTimerManager")) r.Register<KvTimerManager>();
  if (!r.Contains("TimerManager")) r.Register<Tessel::TimerManager>();
}
