#pragma once
// How templates hold an event trigger's entries: {"eventID": 4, "calls": ["Module.Function"]}.
// For registering the field of the trigger and of the components derived from it.
#include "engine/core/field_traits.h"
#include "engine/ui/event_trigger.h"

namespace engine {

template <>
struct FieldTraits<EventTrigger::Entry> {
  static bool FromJson(const nlohmann::json& j, EventTrigger::Entry& out, const AssetResolver& r);
};

}  // namespace engine
