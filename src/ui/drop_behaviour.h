#pragma once
// A drop binding on the receiving object: something dropped on it calls
// dropFunc(obj, pointer data). Main thread only.
#include "engine/core/component.h"
#include "engine/ui/event_handlers.h"
#include "lua/ref.h"

namespace Tessel {

class DropBehaviour : public engine::Component, public engine::IDropHandler {
 public:
  COVE_TYPE_NAME(DropBehaviour)

  lua::Function dropFunc;
  engine::Ref<engine::SceneObject> obj;

  // Releases the previous function first.
  void SetDrop(lua::Function f);

  void OnDrop(engine::PointerEventData& data) override;
  void OnDestroy() override { dropFunc.Reset(); }
};

template <class D>
void Describe(D& d, engine::Of<DropBehaviour>) {
  d.template Base<engine::Component>("Component").template Method<&DropBehaviour::SetDrop>("SetDrop");
}

}  // namespace Tessel
