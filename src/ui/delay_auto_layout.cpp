/*
 * Looks up the layout group once at creation; each Refresh then starts its own routine to toggle
 * it.
 */
#include "ui/delay_auto_layout.h"

#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/layout_group.h"

namespace Tessel {

namespace {

engine::Routine ToggleNextFrame(engine::Ref<engine::LayoutGroup> group) {
  co_await engine::NextFrame{};
  // The group may have been destroyed during the waited frame.
  if (!group) co_return;
  group->SetEnabled(false);
  group->SetEnabled(true);
}

}  // namespace

void DelayAutoLayout::OnCreate() { group = sceneObject()->GetComponent<engine::LayoutGroup>(); }

void DelayAutoLayout::Refresh(int32_t /*layerType: not used*/) {
  if (group) StartRoutine(ToggleNextFrame(group));
}

}  // namespace Tessel
