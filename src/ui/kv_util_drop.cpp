/*
 * Casts a ray from the match camera at the drop layer and reports a hit to the scripts, and
 * switches the input manager's touch-driven drop checks.
 */
#include "ui/kv_util_drop.h"

#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "framework/util.h"
#include "lua/value.h"
#include "ui/kv_input_mgr.h"

namespace KvUtil {

void CheckDropRay(const glm::vec3& screenPosition) {
  engine::Camera* cam = MainFightCam.Get();
  if (!cam) return;
  int layer = engine::Layers::NameToLayer("drop");
  if (layer < 0) return;  // no such layer: nothing can lie on it
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(cam->ScreenPointToRay(screenPosition), hit, 1000.0f, 1 << layer)) return;
  engine::Transform* parent = hit.transform()->parent();
  // A hit object without a parent still calls the script, with an empty name.
  std::string name = parent ? parent->sceneObject()->GetName() : std::string();
  Tessel::Util::CallMethod("MainPanel", "ClickDrop", {lua::Value(name)});
}

void SetFightDropMask(bool on) {
  // Without an input manager the switch is lost, not remembered for a later one.
  if (auto* mgr = Tessel::KvInputMgr::Instance()) mgr->isCanCheckDrop = on;
}

}  // namespace KvUtil
