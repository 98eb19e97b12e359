#pragma once
// The event trigger: takes every event the event system sends (so, like any drag handler,
// an object with one takes the drags under it) and calls the entries listening for it, in
// the order of the entries. Entries can come from a template, each naming the event and the
// calls it makes ({"eventID": 4, "calls": ["LoginPanel.OnTap"]}): what a call name reaches is
// the application's to say (the engine knows no scripts), through SetPersistentCallHandler.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/ui_event.h"

namespace engine {

enum class EventTriggerType {
  PointerEnter = 0,
  PointerExit = 1,
  PointerDown = 2,
  PointerUp = 3,
  PointerClick = 4,
  Drag = 5,
  Drop = 6,
  Scroll = 7,
  UpdateSelected = 8,
  Select = 9,
  Deselect = 10,
  InitializePotentialDrag = 12,
  BeginDrag = 13,
  EndDrag = 14
};

class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IUpdateSelectedHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler {
 public:
  COVE_TYPE_NAME(EventTrigger)

  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    UiEvent<BaseEventData&> callback;
  };
  std::vector<Entry> triggers;

  // Adds an entry for the event; returns it for its listeners.
  Entry& Add(EventTriggerType id);

  // The entries with their named calls only (what templates hold and copies take).
  std::vector<Entry> persistentTriggers() const;
  void SetPersistentTriggers(std::vector<Entry> entries) { triggers = std::move(entries); }

  // Runs a named call of an entry for the object that took the event; none: named calls do nothing.
  using PersistentCallHandler = void (*)(const std::string& target, SceneObject* object, BaseEventData& data);
  static void SetPersistentCallHandler(PersistentCallHandler handler);

  void OnPointerEnter(PointerEventData& d) override { Run(EventTriggerType::PointerEnter, d); }
  void OnPointerExit(PointerEventData& d) override { Run(EventTriggerType::PointerExit, d); }
  void OnPointerDown(PointerEventData& d) override { Run(EventTriggerType::PointerDown, d); }
  void OnPointerUp(PointerEventData& d) override { Run(EventTriggerType::PointerUp, d); }
  void OnPointerClick(PointerEventData& d) override { Run(EventTriggerType::PointerClick, d); }
  void OnSelect(BaseEventData& d) override { Run(EventTriggerType::Select, d); }
  void OnDeselect(BaseEventData& d) override { Run(EventTriggerType::Deselect, d); }
  void OnUpdateSelected(BaseEventData& d) override { Run(EventTriggerType::UpdateSelected, d); }
  void OnInitializePotentialDrag(PointerEventData& d) override { Run(EventTriggerType::InitializePotentialDrag, d); }
  void OnBeginDrag(PointerEventData& d) override { Run(EventTriggerType::BeginDrag, d); }
  void OnDrag(PointerEventData& d) override { Run(EventTriggerType::Drag, d); }
  void OnEndDrag(PointerEventData& d) override { Run(EventTriggerType::EndDrag, d); }
  void OnDrop(PointerEventData& d) override { Run(EventTriggerType::Drop, d); }
  void OnScroll(PointerEventData& d) override { Run(EventTriggerType::Scroll, d); }

 private:
  void Run(EventTriggerType id, BaseEventData& data);
};

template <class D>
void Describe(D& d, Of<EventTrigger>) {
  d.template Base<Component>("Component")
      .TemplateOnly()
      .template Property<&EventTrigger::persistentTriggers, &EventTrigger::SetPersistentTriggers>("triggers");
}

}  // namespace engine
