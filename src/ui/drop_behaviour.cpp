#include "lua/function_call.h"
#include "ui/drop_behaviour.h"

#include "engine/core/scene_object.h"

namespace Tessel {

void DropBehaviour::SetDrop(lua::Function f) {
  dropFunc.Reset();
  dropFunc = std::move(f);
}

void DropBehaviour::OnDrop(engine::PointerEventData& data) {
  // A copy: the script may set another drop function from inside the call.
  lua::Function f = dropFunc;
  f.Call(obj.Get(), data);
}

}  // namespace Tessel
