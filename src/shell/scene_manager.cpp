/*
 * Keeps one pooled scene object and toggles it and its camera. The first successful load fills
 * ballScene, and the other methods do nothing until then.
 */
#include "shell/scene_manager.h"

#include "assets/object_pool_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "framework/app_facade.h"
#include "framework/manager_name.h"
#include "framework/util.h"
#include "lua/value.h"

void SceneManager::LoadSecne(const std::string& name) {
  // The name is ignored while a scene is held: loading "a" and then "b" shows "a" again, without a
  // second Init.
  if (ballScene) {
    ballScene->SetActive(true);
    return;
  }
  auto* pools = Tessel::AppFacade::Instance().GetManager<Tessel::ObjectPoolManager>(Tessel::ManagerName::ObjectPool);
  if (!pools) return;
  ballScene = pools->Get(name);  // a missing pool is in the log
  if (ballScene) Tessel::Util::CallMethod("PlayerManager", "Init", {lua::Value(ballScene.Get())});
}

void SceneManager::ExitGame() {
  if (!ballScene) return;
  ballScene->SetActive(false);
  // Undoes HideScene, since showing the held scene again does not touch the camera.
  SetCameraEnabled(true);
}

void SceneManager::HideScene() { SetCameraEnabled(false); }

void SceneManager::SetCameraEnabled(bool enabled) {
  engine::Transform* cam = ballScene ? ballScene->transform()->Find("Main Camera") : nullptr;
  if (auto* camera = cam ? cam->sceneObject()->GetComponent<engine::Camera>() : nullptr) camera->SetEnabled(enabled);
}
