#pragma once
// A script function that a binding record and the listeners it attached share. Releasing
// the record empties the slot, so every listener bound to it falls silent at once (a click
// after RemoveClick calls nothing), while the listener itself stays on the control.
#include <memory>
#include <utility>

#include "lua/ref.h"

namespace Tessel {

using ScriptSlot = std::shared_ptr<lua::Function>;

inline ScriptSlot MakeSlot(lua::Function f) { return std::make_shared<lua::Function>(std::move(f)); }
inline bool Held(const ScriptSlot& slot) { return slot && slot->valid(); }
// Drops the reference into the Lua runtime; the slot stays (empty).
inline void Release(const ScriptSlot& slot) {
  if (slot) slot->Reset();
}

}  // namespace Tessel
