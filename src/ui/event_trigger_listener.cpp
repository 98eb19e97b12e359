/*
 * Passes pointer and selection events on to callbacks, running the base trigger's handler first
 * each time. Down and up go to script slots together with the pointer data, while the other events
 * call C++ delegates with the object alone. Get finds or adds the listener on which callers set
 * these callbacks.
 */
#include "lua/function_call.h"
#include "ui/event_trigger_listener.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/event_handlers.h"

namespace Tessel {

namespace {

// An unset delegate is skipped, as calling an empty std::function throws.
void Call(const EventTriggerListener::VoidDelegate& d, engine::SceneObject* go) {
  if (d) d(go);
}

}  // namespace

EventTriggerListener* EventTriggerListener::Get(engine::SceneObject* go) {
  if (!go) return nullptr;
  // Reusing the listener keeps callbacks set earlier and avoids a second component answering the
  // same event.
  if (auto* l = go->GetComponent<EventTriggerListener>()) return l;
  return go->AddComponent<EventTriggerListener>();
}

EventTriggerListener* EventTriggerListener::Get(engine::Transform* t) { return t ? Get(t->sceneObject()) : nullptr; }

void EventTriggerListener::OnPointerClick(engine::PointerEventData& d) {
  EventTrigger::OnPointerClick(d);
  Call(onClick, sceneObject());
}

void EventTriggerListener::OnPointerDown(engine::PointerEventData& d) {
  EventTrigger::OnPointerDown(d);
  // Copies: the script may release the binding (and so the slot) from inside the call.
  if (ScriptSlot f = onDown; Held(f)) f->Call(sceneObject(), d);
}

void EventTriggerListener::OnPointerEnter(engine::PointerEventData& d) {
  EventTrigger::OnPointerEnter(d);
  Call(onEnter, sceneObject());
}

void EventTriggerListener::OnPointerExit(engine::PointerEventData& d) {
  EventTrigger::OnPointerExit(d);
  Call(onExit, sceneObject());
}

void EventTriggerListener::OnPointerUp(engine::PointerEventData& d) {
  EventTrigger::OnPointerUp(d);
  // The copy keeps the function alive through the call, as in OnPointerDown.
  if (ScriptSlot f = onUp; Held(f)) f->Call(sceneObject(), d);
}

void EventTriggerListener::OnSelect(engine::BaseEventData& d) {
  EventTrigger::OnSelect(d);
  Call(onSelect, sceneObject());
}

void EventTriggerListener::OnUpdateSelected(engine::BaseEventData& d) {
  EventTrigger::OnUpdateSelected(d);
  Call(onUpdateSelect, sceneObject());
}

}  // namespace Tessel
