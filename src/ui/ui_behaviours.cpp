/*
 * Connects UI templates to the scripts: it installs the handler that turns an event trigger's
 * named call into a script call, and registers the behaviour types by name.
 */
#include "ui/ui_behaviours.h"

#include <string>

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/event_trigger_fields.h"
#include "framework/util.h"
#include "lua/value.h"
#include "ui/drag_behaviour.h"
#include "ui/drop_behaviour.h"
#include "ui/event_trigger_listener.h"
#include "ui/lua_behaviour.h"

namespace Tessel {

namespace {

// A named call of a template's event-trigger entry: "Module.Function", called with the
// object that took the event.
void CallScriptByName(const std::string& target, engine::SceneObject* object, engine::BaseEventData&) {
  // The split is at the last dot, so "Game.Panel.OnClick" calls OnClick in module "Game.Panel".
  // Names such as "OnClick", ".OnClick" and "Panel." lack one half and are logged and dropped.
  const size_t dot = target.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == target.size()) {
    engine::Log::Warningf("EventTrigger: the call \"{}\" names no Module.Function", target);
    return;
  }
  Util::CallMethod(target.substr(0, dot), target.substr(dot + 1), {lua::Value(static_cast<engine::Object*>(object))});
}

}  // namespace

void RegisterUiBehaviours() {
  engine::EventTrigger::SetPersistentCallHandler(&CallScriptByName);
  auto& r = engine::ComponentRegistry::Get();
  // LuaBehaviour stands for the whole group, which is registered together. The handler above is
  // set again on every call.
  if (r.Contains("LuaBehaviour")) return;
  r.Register<LuaBehaviour>();
  r.Register<DragBehaviour>();
  r.Register<DropBehaviour>();
  r.Register<EventTriggerListener>();
}

}  // namespace Tessel
