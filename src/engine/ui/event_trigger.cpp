#include "engine/ui/event_trigger.h"

namespace engine {

EventTrigger::Entry& EventTrigger::Add(EventTriggerType id) {
  triggers.push_back({id, {}});
  return triggers.back();
}

void EventTrigger::Run(EventTriggerType id, BaseEventData& data) {
  // Copies: a listener may add or remove entries (or destroy us) while it runs.
  std::vector<UiEvent<BaseEventData&>> calls;
  for (const Entry& e : triggers)
    if (e.eventID == id) calls.push_back(e.callback);
  for (auto& call : calls) call.Invoke(data);
}

}  // namespace engine
