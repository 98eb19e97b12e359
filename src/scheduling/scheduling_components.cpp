#include "scheduling/scheduling_components.h"

#include "engine/content/component_registry.h"
#include "scheduling/delay.h"
#include "scheduling/kv_timer_manager.h"
#include "scheduling/timer_manager.h"

void RegisterSchedulingComponents() {
  auto& r = engine::ComponentRegistry::Get();
  if (r.Contains("Delay")) return;
  r.Register<Delay>("Delay").Field<&Delay::delayTime>("delayTime");
  r.Register<KvTimerManager>("KvTimerManager");
  r.Register<Tessel::TimerManager>("TimerManager");
}
