/*
 * Wraps script functions as native listeners and remembers each wrapper's id, so that a function
 * can be removed later.
 */
#include "richtext/string_event.h"

#include "lua/function_call.h"

namespace richtext {

void StringEvent::AddScriptListener(lua::Function fn) {
  if (!fn) return;
  lua::Function held = fn;
  int id = event_.AddListener([held](const std::string& s) { held.Call(s); });
  scripts_.emplace_back(id, std::move(fn));
}

// Takes out the first match only: a function added twice needs two removals.
void StringEvent::RemoveScriptListener(const lua::Function& fn) {
  for (auto it = scripts_.begin(); it != scripts_.end(); ++it) {
    if (it->second == fn) {
      event_.RemoveListener(it->first);
      scripts_.erase(it);
      return;
    }
  }
}

void StringEvent::RemoveAllListeners() {
  event_.RemoveAllListeners();
  scripts_.clear();
}

void StringEvent::Invoke(const std::string& value) { event_.Invoke(value); }

}  // namespace richtext
