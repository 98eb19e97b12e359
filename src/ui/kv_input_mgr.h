#pragma once
// The input manager of matches: watches the touches and turns the end of a single-finger tap
// into the drop tap test (KvUtil::CheckDropRay), at most once per dead time (`pressTime`).
// A left press on a collider of its own object runs the same test at the mouse position.
// It also offers ray tests against the UI layer and the ground plane, and a stored-object
// slot. One instance, on the start-up object; the scripts reach it through
// UIManager.BattleStart and KvUtil.SetFightDropMask.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/mouse_events.h"
#include "engine/physics/plane.h"
#include "framework/component_singleton.h"

namespace engine {
class Camera;
}

namespace Tessel {

class UIManager;

class KvInputMgr : public ComponentSingleton<KvInputMgr>, public engine::IMouseHandler {
 public:
  COVE_TYPE_NAME(KvInputMgr)

  bool bChooseTime = false;  // set by UIManager.BattleStart; nothing in the shell reads it
  glm::vec3 _StoredPos{0.0f};
  glm::vec2 touchPos{0.0f};  // where the last tap ended
  engine::Ref<engine::SceneObject> _storedObjc;
  float pressTime = 0.2f;  // dead time after a tap
  float totalTime = 0.0f;  // dead time left
  bool isCanCheckDrop = true;

  static inline engine::Ref<engine::Camera> mWorlCamera;  // the match camera
  static inline engine::Ref<UIManager> mgr;
  static inline const engine::Plane mPlane{{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.0f}};  // z = 0

  engine::SceneObject* StoredObject() const { return _storedObjc.Get(); }
  void SetStoredObject(engine::SceneObject* o) { _storedObjc = o; }
  void ReleaseStoredObject() { _storedObjc = nullptr; }
  glm::vec2 MouseDownPos() const { return {_StoredPos.x, _StoredPos.y}; }

  static void GetObjectOnScreenPosition(const glm::vec3& point);
  // The object of the collider on the "UI" layer hit by a ray from the UI camera through the
  // screen point (at most 10000 units away); none without a camera or a hit.
  static engine::SceneObject* GetUIOnScreen(const glm::vec3& point);
  // Where a ray from the match camera through the screen point meets the ground plane;
  // (0, 0, 0) when it does not (parallel, behind, or no camera).
  static glm::vec3 GetPositionOnBaseLand(const glm::vec3& point);

  void OnUpdate() override;
  void OnMouseDown() override;
};

}  // namespace Tessel
