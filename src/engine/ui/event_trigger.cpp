#include "engine/ui/event_trigger.h"

#include "engine/core/object.h"

namespace engine {

namespace {
EventTrigger::PersistentCallHandler g_persistentCall = nullptr;
}  // namespace

void EventTrigger::SetPersistentCallHandler(PersistentCallHandler handler) { g_persistentCall = handler; }

std::vector<EventTrigger::Entry> EventTrigger::persistentTriggers() const {
  std::vector<Entry> out;
  for (const Entry& e : triggers) {
    Entry copy{e.eventID, {}};
    for (int i = 0; i < e.callback.GetPersistentEventCount(); ++i)
      copy.callback.AddPersistentListener(e.callback.GetPersistentTarget(i), {});
    out.push_back(std::move(copy));
  }
  return out;
}

EventTrigger::Entry& EventTrigger::Add(EventTriggerType id) {
  triggers.push_back({id, {}});
  return triggers.back();
}

void EventTrigger::Run(EventTriggerType id, BaseEventData& data) {
  // Copies: a listener may add or remove entries (or destroy us) while it runs.
  std::vector<UiEvent<BaseEventData&>> calls;
  for (const Entry& e : triggers)
    if (e.eventID == id) calls.push_back(e.callback);
  Ref<SceneObject> self(sceneObject());
  for (auto& call : calls) {
    // Named calls first, as persistent listeners go before those added at run time.
    if (g_persistentCall)
      for (int i = 0; i < call.GetPersistentEventCount() && self; ++i)
        g_persistentCall(call.GetPersistentTarget(i), self.Get(), data);
    call.Invoke(data);
  }
}

}  // namespace engine
