#pragma once
// The drop group of KvUtil: the drop tap test of matches against the layer "drop", seen
// through the main match camera slot, and the switch of the input manager's drop checking.
#include <glm/vec3.hpp>

#include "engine/core/object.h"

namespace engine {
class Camera;
}

namespace KvUtil {

// The main match camera; filled when the match scene is shown. Empty: the drop test does
// nothing.
inline engine::Ref<engine::Camera> MainFightCam;

// A ray from MainFightCam through the screen position, at most 1000 units, against the layer
// "drop": on a hit, the script function MainPanel.ClickDrop gets the name of the parent of
// the hit collider's object.
void CheckDropRay(const glm::vec3& screenPosition);
void SetFightDropMask(bool on);

}  // namespace KvUtil
