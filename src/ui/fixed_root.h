#pragma once
// The UI manager's fixed layer root ("UIFixedRoot"), where the shell's own overlays go.
namespace engine {
class RectTransform;
class Transform;
}  // namespace engine

namespace Tessel {

// Null when there is no UI manager (or it has no such root).
engine::RectTransform* FixedRoot();
// Parents `t` under the fixed root (local values kept); false when there is none.
bool ParentUnderFixedRoot(engine::Transform* t);

}  // namespace Tessel
