#pragma once
// An event trigger with callbacks for the scripts: pointer down and up call script
// functions (set by LuaBehaviour.AddPointerDown / AddPointerUp) with the object and the
// pointer data; the other callbacks take the object and are for C++ callers. Main thread only.
#include <functional>

#include <glm/vec2.hpp>

#include "engine/core/input.h"
#include "engine/ui/event_trigger.h"
#include "ui/script_slot.h"

namespace engine {
class Object;
class Transform;
}  // namespace engine

namespace Tessel {

class EventTriggerListener : public engine::EventTrigger {
 public:
  COVE_TYPE_NAME(EventTriggerListener)

  using VoidDelegate = std::function<void(engine::SceneObject*)>;
  using BoolDelegate = std::function<void(engine::SceneObject*, bool)>;
  using FloatDelegate = std::function<void(engine::SceneObject*, float)>;
  using VectorDelegate = std::function<void(engine::SceneObject*, glm::vec2)>;
  using ObjectDelegate = std::function<void(engine::SceneObject*, engine::SceneObject*)>;
  using KeyCodeDelegate = std::function<void(engine::SceneObject*, engine::KeyCode)>;

  VoidDelegate onClick;
  ScriptSlot onDown;
  VoidDelegate onEnter;
  VoidDelegate onExit;
  ScriptSlot onUp;
  VoidDelegate onSelect;
  VoidDelegate onUpdateSelect;

  // The object's listener, added when it has none; null for no object.
  static EventTriggerListener* Get(engine::SceneObject* go);
  static EventTriggerListener* Get(engine::Transform* t);

  void OnPointerClick(engine::PointerEventData& d) override;
  void OnPointerDown(engine::PointerEventData& d) override;
  void OnPointerEnter(engine::PointerEventData& d) override;
  void OnPointerExit(engine::PointerEventData& d) override;
  void OnPointerUp(engine::PointerEventData& d) override;
  void OnSelect(engine::BaseEventData& d) override;
  void OnUpdateSelected(engine::BaseEventData& d) override;
};

template <class D>
void Describe(D& d, engine::Of<EventTriggerListener>) {
  d.template Base<engine::EventTrigger>("EventTrigger");
}

}  // namespace Tessel
