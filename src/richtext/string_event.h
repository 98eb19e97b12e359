#pragma once
// An event with one string argument (a link's target, a picture's id). Native code listens
// through the UI event's listener list; scripts add and remove Lua functions, found again by
// the function itself on removal. A script listener that raises an error is logged and the
// others still run.
#include <string>
#include <vector>

#include "engine/ui/ui_event.h"
#include "lua/ref.h"

namespace richtext {

class StringEvent {
 public:
  int AddListener(engine::UiEvent<std::string>::Listener fn) { return event_.AddListener(std::move(fn)); }
  void RemoveListener(int id) { event_.RemoveListener(id); }
  void AddScriptListener(lua::Function fn);
  void RemoveScriptListener(const lua::Function& fn);
  void RemoveAllListeners();
  int listenerCount() const { return event_.listenerCount(); }
  void Invoke(const std::string& value);

 private:
  engine::UiEvent<std::string> event_;
  std::vector<std::pair<int, lua::Function>> scripts_;
};

}  // namespace richtext
