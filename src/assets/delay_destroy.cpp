/*
 * Runs a timer from each enable that ends in destroying the object or handing it back to its named
 * pool.
 */
#include "assets/delay_destroy.h"

#include "assets/object_pool_manager.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "framework/app_facade.h"
#include "framework/manager_name.h"

void delayDestroy::OnEnable() {
  Invoke("ReturnToPool", duration, [this] { ReturnToPool(); });
}

void delayDestroy::ReturnToPool() {
  if (needDes) {
    engine::DestroyImmediate(sceneObject());
    return;
  }
  // No pool named, or already returned: the object is left untouched.
  if (cachName.empty()) return;
  auto* pools = Tessel::AppFacade::Instance().GetManager<Tessel::ObjectPoolManager>(Tessel::ManagerName::ObjectPool);
  Tessel::SceneObjectPool* pool = pools ? pools->GetPool(cachName) : nullptr;
  sceneObject()->SetActive(false);
  if (!pool) return;  // freed meanwhile: the object waits, inactive, keeping its pool's name
  // The name is cleared only afterwards, as this call still passes it.
  pool->ReturnObjectToPool(cachName, sceneObject());
  cachName.clear();
}
