/*
 * Ties script functions to the controls of scene objects and lets them go again. Each bind call
 * for a click, toggle, input, slider, scroll view or pointer wraps its function in a slot that is
 * held both by a record here and by the engine listener, so releasing the record silences a
 * listener that is still attached. Clicks, toggles and inputs share one map, pointer down and up
 * have their own, and sliders and scroll views go into a list. Drag and drop functions live on
 * components of the target object and are not recorded here.
 */
#include "lua/function_call.h"
#include "ui/lua_behaviour.h"

#include <optional>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "framework/manager_name.h"
#include "framework/util.h"
#include "lua/value.h"
#include "ui/click_sound.h"
#include "ui/drag_behaviour.h"
#include "ui/drop_behaviour.h"
#include "ui/event_trigger_listener.h"

namespace Tessel {

namespace {

// Dereferences go, so callers test it for null first, in the same condition.
bool Has(const LuaBehaviour::BindingMap& map, const engine::SceneObject* go) {
  return map.contains(go->GetInstanceId());
}

// Looks before adding, so the drag, begin and end functions of one object meet on a single
// component in whatever order they are bound.
DragBehaviour* DragOf(engine::SceneObject* obj) {
  auto* d = obj->GetComponent<DragBehaviour>();
  if (!d) d = obj->AddComponent<DragBehaviour>();
  return d;
}

// A listener on the control's value change calling slot(go, value); none without the control.
template <class Control, class Event>
void CallOnChange(engine::SceneObject* go, const ScriptSlot& slot, Event Control::*event) {
  // The listener captures the slot by value, so a reference into `scrollrects` may go stale when
  // the list grows later.
  auto* control = go->GetComponent<Control>();
  if (!control) return;
  engine::Ref<engine::SceneObject> target(go);
  (control->*event).AddListener([target, slot](const auto& value) {
    if (ScriptSlot f = slot; Held(f)) f->Call(target.Get(), value);  // a copy: the call may release it
  });
}

// Releasing comes before clearing: listeners still attached share these slots, and dropping the
// map alone would leave them calling the scripts.
void ReleaseAll(LuaBehaviour::BindingMap& map) {
  for (auto& [id, b] : map) Release(b.func);
  map.clear();
}

}  // namespace

// emplace keeps an entry that already exists, so callers check Has first or the new slot would go
// unrecorded.
void LuaBehaviour::Record(BindingMap& map, engine::SceneObject* go, const ScriptSlot& slot) {
  map.emplace(go->GetInstanceId(), Binding{go, slot});
}

// Without a Button nothing is attached, yet the caller's record stands and PCall can still reach
// the function. Listeners add up unless `replace` removes the earlier ones first.
void LuaBehaviour::AttachClick(engine::SceneObject* go, const ScriptSlot& slot, const lua::Ref& args,
                               std::optional<ClickSound> sound, bool replace) {
  auto* button = go->GetComponent<engine::Button>();
  if (!button) return;
  if (replace) button->onClick.RemoveAllListeners();
  engine::Ref<LuaBehaviour> self(this);
  engine::Ref<engine::SceneObject> target(go);
  // The listener holds the slot, not the behaviour: once the record is released (or the
  // behaviour is gone and released it) the click plays nothing and calls nothing.
  button->onClick.AddListener([self, target, slot, args, sound] {
    if (!Held(slot)) return;
    if (self && sound) PlayClickSound(*sound);
    ScriptSlot f = slot;  // the script may release the binding from inside the call
    if (args)
      f->Call(target.Get(), args);
    else
      f->Call(target.Get());
  });
}

// A second bind on a recorded object is ignored until RemoveClick or ClearClick. After that a new
// listener joins the old one, whose slot is empty and so does nothing.
void LuaBehaviour::AddClick(engine::SceneObject* go, lua::Function f, bool) {
  if (!go || !f || Has(buttons, go)) return;
  ScriptSlot slot = MakeSlot(std::move(f));
  Record(buttons, go, slot);
  AttachClick(go, slot, {}, ClickSound::Speak, false);
}

void LuaBehaviour::AddClick(engine::SceneObject* go, lua::Function f, const lua::Ref& args) {
  if (!go || !f || Has(buttons, go)) return;
  ScriptSlot slot = MakeSlot(std::move(f));
  Record(buttons, go, slot);
  AttachClick(go, slot, args, ClickSound::OneChannel, false);
}

void LuaBehaviour::ReAddClick(engine::SceneObject* go, lua::Function f, bool) {
  ReAdd(go, std::move(f), {}, std::nullopt);
}

void LuaBehaviour::ReAddClick(engine::SceneObject* go, lua::Function f, const lua::Ref& args) {
  ReAdd(go, std::move(f), args, ClickSound::Speak);
}

// Unlike AddClick, which returns quietly, this logs a missing object or function. A missing Button
// is logged too, and AttachClick then adds no listener.
void LuaBehaviour::ReAdd(engine::SceneObject* go, lua::Function f, const lua::Ref& args,
                         std::optional<ClickSound> sound) {
  if (!go || !f) {
    engine::Log::Error("Go==NULL");
    return;
  }
  ScriptSlot slot = MakeSlot(std::move(f));
  if (!Has(buttons, go)) Record(buttons, go, slot);
  if (!go->GetComponent<engine::Button>()) engine::Log::Error(go->GetName() + "上面没有Button组件");
  AttachClick(go, slot, args, sound, true);
}

// The record is made before the Toggle is looked up, so an object without one still takes an entry
// in `buttons`. That entry blocks a later AddClick on the same object, and PCall calls its
// function with the object alone, without the isOn value.
void LuaBehaviour::AddToggleClick(engine::SceneObject* go, lua::Function f) {
  if (!go || Has(buttons, go)) return;
  ScriptSlot slot = MakeSlot(std::move(f));
  Record(buttons, go, slot);
  auto* toggle = go->GetComponent<engine::Toggle>();
  if (!toggle) return;
  engine::Ref<LuaBehaviour> self(this);
  engine::Ref<engine::SceneObject> target(go);
  toggle->onValueChanged.AddListener([self, target, slot](bool isOn) {
    if (!Held(slot)) return;
    if (self) PlayClickSound(ClickSound::OneChannel);
    ScriptSlot f = slot;
    f->Call(target.Get(), isOn);
  });
}

// Listens to the field's value change, so the function runs at each change of the text and not
// once when editing ends.
void LuaBehaviour::AddInputCommit(engine::SceneObject* go, lua::Function f) {
  if (!go || Has(buttons, go)) return;
  ScriptSlot slot = MakeSlot(std::move(f));
  Record(buttons, go, slot);
  CallOnChange(go, slot, &engine::InputField::onValueChanged);
}

// There is no check for an earlier binding here: binding twice adds two slots and two listeners,
// and both functions run.
void LuaBehaviour::AddSliderChange(engine::SceneObject* go, lua::Function f) {
  if (!go) return;
  scrollrects.push_back(MakeSlot(std::move(f)));
  CallOnChange(go, scrollrects.back(), &engine::Slider::onValueChanged);
}

void LuaBehaviour::AddValueChange(engine::SceneObject* go, lua::Function f) {
  if (!go) return;
  scrollrects.push_back(MakeSlot(std::move(f)));
  CallOnChange(go, scrollrects.back(), &engine::ScrollRect::onValueChanged);
}

// Kept in a map apart from `buttons`, so one object can have a click, a down and an up function
// together. The assignment replaces whatever onDown held before.
void LuaBehaviour::AddPointerDown(engine::SceneObject* go, lua::Function f) {
  if (!go || !f || Has(poinsterDowns, go)) return;
  ScriptSlot slot = MakeSlot(std::move(f));
  Record(poinsterDowns, go, slot);
  EventTriggerListener::Get(go)->onDown = slot;
}

void LuaBehaviour::AddPointerUp(engine::SceneObject* go, lua::Function f) {
  if (!go || !f || Has(poinsterUps, go)) return;
  ScriptSlot slot = MakeSlot(std::move(f));
  Record(poinsterUps, go, slot);
  EventTriggerListener::Get(go)->onUp = slot;
}

// Binding again replaces the function on the same component. ClearClick does not touch it, as no
// map here records it.
void LuaBehaviour::AddDrag(engine::SceneObject* obj, lua::Function f) {
  if (!obj) return;
  DragBehaviour* d = DragOf(obj);
  d->dragFunc = std::move(f);
  d->obj = obj;
}

void LuaBehaviour::AddDrag(engine::SceneObject* obj, lua::Function f, const std::string& panel) {
  if (!obj) return;
  // The first call creates the component if needed, and DragOf then finds that same one for the
  // canvas.
  AddDrag(obj, std::move(f));
  DragOf(obj)->SetCanvas(panel);
}

void LuaBehaviour::AddBeginDrag(engine::SceneObject* obj, lua::Function f) {
  if (!obj) return;
  DragOf(obj)->beginDragFunc = std::move(f);
}

void LuaBehaviour::AddBeginDrag(engine::SceneObject* obj, lua::Function f, bool, engine::Object* scroll) {
  if (!obj) return;
  DragBehaviour* d = DragOf(obj);
  d->beginDragFunc = std::move(f);
  // The scripts pass the list's component or its object.
  engine::ScrollRect* list = dynamic_cast<engine::ScrollRect*>(scroll);
  // A component is traded for its object, whose ScrollRect is then looked up. A null `scroll`
  // fails every cast and leaves the list null.
  if (!list) {
    engine::SceneObject* o = dynamic_cast<engine::SceneObject*>(scroll);
    if (auto* c = dynamic_cast<engine::Component*>(scroll)) o = c->sceneObject();
    list = o ? o->GetComponent<engine::ScrollRect>() : nullptr;
  }
  d->scroll = list;
  d->needPanDing = true;
}

void LuaBehaviour::AddEndDrag(engine::SceneObject* obj, lua::Function f) {
  if (!obj) return;
  DragOf(obj)->endDragFunc = std::move(f);
}

void LuaBehaviour::AddDrop(engine::SceneObject* obj, lua::Function f) {
  if (!obj) return;
  auto* d = obj->AddComponent<DropBehaviour>();
  d->obj = obj;
  d->dropFunc = std::move(f);
}

// Serves click, toggle and input bindings alike. The slot is copied first because the called
// function may remove this very entry.
void LuaBehaviour::PCall(engine::SceneObject* go) {
  if (!go) return;
  auto it = buttons.find(go->GetInstanceId());
  if (it == buttons.end()) return;
  if (ScriptSlot f = it->second.func; Held(f)) f->Call(go);
}

void LuaBehaviour::RemoveClick(engine::SceneObject* go) {
  if (!go) return;
  auto it = buttons.find(go->GetInstanceId());
  if (it == buttons.end()) return;
  // Emptied before the erase, since the button's listener stays attached and checks this slot on
  // the next click.
  Release(it->second.func);
  buttons.erase(it);
}

void LuaBehaviour::ClearClick() {
  ReleaseAll(buttons);
  ReleaseAll(poinsterDowns);
  ReleaseAll(poinsterUps);
}

void LuaBehaviour::ClearValueChange() {
  for (auto& slot : scrollrects) Release(slot);
}

EventTriggerListener* LuaBehaviour::Get(engine::SceneObject* go) { return EventTriggerListener::Get(go); }
EventTriggerListener* LuaBehaviour::Get(engine::Transform* t) { return EventTriggerListener::Get(t); }

std::optional<std::vector<lua::Value>> LuaBehaviour::CallMethod(const std::string& func,
                                                                const std::vector<lua::Value>& args) {
  return Util::CallMethod(sceneObject()->GetName(), func, args);
}

void LuaBehaviour::OnDestroy() {
  View::OnDestroy();
  ReleaseOnDestroy();
}

// The bindings go first, so the memory clean-up runs when this component no longer holds their
// functions.
void LuaBehaviour::ReleaseOnDestroy() {
  ClearClick();
  ClearValueChange();
  Util::ClearMemory();
}

}  // namespace Tessel
