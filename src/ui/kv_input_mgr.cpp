/*
 * Turns the end of a one-finger touch into a drop test and answers two screen-point queries.
 * OnUpdate and OnMouseDown both set totalTime and hand a position to KvUtil::CheckDropRay. The
 * mouse path neither waits for totalTime to run out nor looks at isCanCheckDrop.
 */
#include "ui/kv_input_mgr.h"

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "framework/app_facade.h"
#include "framework/manager_name.h"
#include "ui/kv_util_drop.h"
#include "ui/ui_manager.h"

namespace Tessel {

namespace {

// Keeps the manager in the static mgr and looks it up again whenever that reference is empty.
UIManager* TheUIManager() {
  if (!KvInputMgr::mgr) KvInputMgr::mgr = AppFacade::Instance().GetManager<UIManager>(ManagerName::UI);
  return KvInputMgr::mgr.Get();
}

}  // namespace

void KvInputMgr::GetObjectOnScreenPosition(const glm::vec3& point) { KvUtil::CheckDropRay(point); }

engine::SceneObject* KvInputMgr::GetUIOnScreen(const glm::vec3& point) {
  UIManager* ui = TheUIManager();
  engine::Camera* cam = ui ? ui->UICamera() : nullptr;
  if (!cam) return nullptr;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(cam->ScreenPointToRay(point), hit, 10000.0f, 1 << engine::Layers::UI)) return nullptr;
  return hit.sceneObject();
}

glm::vec3 KvInputMgr::GetPositionOnBaseLand(const glm::vec3& point) {
  engine::Camera* cam = mWorlCamera.Get();
  if (!cam) return glm::vec3(0.0f);
  engine::Ray ray = cam->ScreenPointToRay(point);
  float enter = 0.0f;
  if (!mPlane.Raycast(ray, enter)) return glm::vec3(0.0f);
  return ray.GetPoint(enter);
}

void KvInputMgr::OnUpdate() {
  // A touch that ends in the dead time is dropped, not put off. With pressTime 0.2 and frames of
  // 0.1 s, two frames return here and the third looks at touches again.
  if (totalTime > 0.0f) {
    totalTime -= engine::Engine::Get().time().deltaTime;
    return;
  }
  if (!isCanCheckDrop || engine::Input::touchCount() != 1) return;
  const engine::Touch& touch = engine::Input::GetTouch(0);
  if (touch.phase != engine::TouchPhase::Ended && touch.phase != engine::TouchPhase::Cancelled) return;
  totalTime = pressTime;
  touchPos = touch.position;
  GetObjectOnScreenPosition({touch.position.x, touch.position.y, 0.0f});
}

void KvInputMgr::OnMouseDown() {
  if (!engine::Input::GetMouseButtonDown(0)) return;
  totalTime = pressTime;
  GetObjectOnScreenPosition(engine::Input::mousePosition());
}

}  // namespace Tessel
