#include "ui/ui_behaviours.h"

#include "engine/core/component_registry.h"
#include "ui/drag_behaviour.h"
#include "ui/drop_behaviour.h"
#include "ui/event_trigger_listener.h"
#include "ui/lua_behaviour.h"

namespace Tessel {

void RegisterUiBehaviours() {
  auto& r = engine::ComponentRegistry::Get();
  if (r.Contains("LuaBehaviour")) return;
  r.Register<LuaBehaviour>("LuaBehaviour").Field<&LuaBehaviour::data>("data");
  r.Register<DragBehaviour>("DragBehaviour").Field<&DragBehaviour::needPanDing>("needPanDing");
  r.Register<DropBehaviour>("DropBehaviour");
  r.Register<EventTriggerListener>("EventTriggerListener");
}

}  // namespace Tessel
