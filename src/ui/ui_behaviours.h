#pragma once
// Puts the script behaviours (LuaBehaviour, DragBehaviour, DropBehaviour,
// EventTriggerListener) into the component registry, so panel templates can carry them and
// the scripts can add them by name. Call once before templates are used; repeated calls
// change nothing.
namespace Tessel {
void RegisterUiBehaviours();
}  // namespace Tessel
