/*
 * Keeps scene-object pools by name and lends out their copies, building a pool from a bundle's
 * template the first time a script asks for it. The map owns the pools, and the pointers handed
 * out are valid only until the pool is dropped. A request finds or builds the pool, takes a copy
 * and passes it to the native callback and then to the script. Pools leave through RemovePool,
 * DropPools or ReleaseFonts, which take them out of the map before destroying them. ReleaseFonts
 * only queues its free copies in the static releaseList; UnLoadGo must run for them to be
 * destroyed.
 */
#include "assets/object_pool_manager.h"

#include <algorithm>

#include "assets/kv_asset_cache_mgr.h"
#include "assets/delay_destroy.h"
#include "assets/kv_assetbundle_load.h"
#include "engine/content/asset_bundle.h"
#include "engine/content/object_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "framework/my_debugger.h"
#include "framework/res_name.h"
#include "lua/function_call.h"

namespace Tessel {

ObjectPoolManager::~ObjectPoolManager() {
  for (auto& [name, pool] : m_SceneObjectPools) engine::DestroyAsset(pool.get());
}

// Tests the reference on each call, so the root is made again if the object has been destroyed.
engine::Transform* ObjectPoolManager::PoolRootObject() {
  if (!m_PoolRootObject) {
    engine::SceneObject* root = engine::Engine::Get().scene().Create("ObjectPool");
    root->transform()->SetParent(transform());
    // Set after SetParent, because local scale and position are relative to the parent: the root
    // then coincides with the manager's own object.
    root->transform()->SetLocalScale(glm::vec3(1.0f));
    root->transform()->SetLocalPosition(glm::vec3(0.0f));
    m_PoolRootObject = root;
  }
  return m_PoolRootObject->transform();
}

SceneObjectPool* ObjectPoolManager::CreatePool(const std::string& poolName, int32_t initSize, int32_t maxSize,
                                               std::shared_ptr<engine::ObjectTemplate> tmpl) {
  return CreatePool2(poolName, initSize, maxSize, std::move(tmpl), false);
}

SceneObjectPool* ObjectPoolManager::CreatePool2(const std::string& poolName, int32_t initSize, int32_t maxSize,
                                                std::shared_ptr<engine::ObjectTemplate> tmpl, bool isRecycle) {
  // An existing pool wins and the new arguments are ignored: asking for "a" with sizes 5 and 10,
  // then with 20 and 50, returns the first pool with 5 and 10.
  if (SceneObjectPool* existing = GetPool(poolName)) return existing;
  auto pool =
      std::make_unique<SceneObjectPool>(poolName, std::move(tmpl), initSize, maxSize, PoolRootObject(), isRecycle);
  SceneObjectPool* raw = pool.get();
  m_SceneObjectPools[poolName] = std::move(pool);
  return raw;
}

SceneObjectPool* ObjectPoolManager::GetPool(const std::string& poolName) const {
  auto it = m_SceneObjectPools.find(poolName);
  return it == m_SceneObjectPools.end() ? nullptr : it->second.get();
}

// Null has two causes, told apart in the log: an unknown name is an error, a pool with nothing to
// give is a warning.
engine::SceneObject* ObjectPoolManager::Get(const std::string& poolName) {
  SceneObjectPool* pool = GetPool(poolName);
  if (!pool) {
    engine::Log::Error("Invalid pool name specified: " + poolName);
    return nullptr;
  }
  engine::SceneObject* go = pool->NextAvailableObject();
  if (!go) engine::Log::Warning("No object available in pool. Consider setting fixedSize to false.: " + poolName);
  return go;
}

// Without a pool of that name the object is left as it is, neither returned nor destroyed.
void ObjectPoolManager::Release(const std::string& poolName, engine::SceneObject* go) {
  if (SceneObjectPool* pool = GetPool(poolName))
    pool->ReturnObjectToPool(poolName, go);
  else
    engine::Log::Warning("No pool available with name: " + poolName);
}

// Release must come first, while the pool is still usable; DestroyAsset then ends script handles
// to it, and the memory goes when `pool` leaves scope.
void ObjectPoolManager::Drop(std::unique_ptr<SceneObjectPool> pool) {
  pool->Release();
  engine::DestroyAsset(pool.get());
}

void ObjectPoolManager::RemovePool(const std::string& poolName) {
  auto it = m_SceneObjectPools.find(poolName);
  if (it == m_SceneObjectPools.end()) return;
  // Moved out and erased before Drop, so code that runs during the release and looks up this name
  // finds no half-destroyed pool.
  std::unique_ptr<SceneObjectPool> pool = std::move(it->second);
  m_SceneObjectPools.erase(it);
  Drop(std::move(pool));
}

std::vector<std::string> ObjectPoolManager::DropPools(
    const std::function<bool(const std::string& name, const engine::ObjectTemplate*)>& stale) {
  // Names are collected first because RemovePool erases from the map, which would break the loop
  // over it.
  std::vector<std::string> dropped;
  for (const auto& [name, pool] : m_SceneObjectPools)
    if (stale(name, pool->poolTemplate.get())) dropped.push_back(name);
  if (dropped.empty()) return dropped;
  for (const std::string& name : dropped) RemovePool(name);
  // Copies in use are found by their delayDestroy, whose cachName is the pool name. If only "b" of
  // "a", "b" and "c" is stale, only copies marked "b" get needDes. Without a running engine there
  // is no scene to search.
  if (engine::Engine* e = engine::Engine::Current())
    for (engine::SceneObject* root : e->scene().Roots())
      for (delayDestroy* d : root->GetComponentsInChildren<delayDestroy>(true))
        if (std::find(dropped.begin(), dropped.end(), d->cachName) != dropped.end()) d->needDes = true;
  return dropped;
}

// Passes one object to both receivers, the native callback first. Without an object neither is
// called. The ResName added here carries the bundle name, not the asset name, and an existing one
// is left alone.
void ObjectPoolManager::Hand(engine::SceneObject* go, const std::string& abName, ObjectCallback& callback,
                             lua::Function& lua) {
  if (!go) return;
  auto ensureResName = [&] {
    if (!go->GetComponent<ResName>()) go->AddComponent<ResName>()->resName = abName;
  };
  // The native callback may destroy the object, so it is tested again before the script sees it;
  // the script function is released either way.
  engine::Ref<engine::SceneObject> held = go;
  if (callback) {
    ensureResName();
    callback(go);
  }
  if (lua) {
    if (held) {
      ensureResName();
      lua.Call(go);
    }
    lua.Reset();
  }
}

void ObjectPoolManager::LuaGetPool(const std::string& abName, const std::string& resName, int32_t initSize,
                                   int32_t maxSize, lua::Function lua, ObjectCallback callback) {
  GetFromBundle(abName, resName, initSize, maxSize, std::move(lua), std::move(callback), false);
}

void ObjectPoolManager::LuaGetPool2(const std::string& abName, const std::string& resName, int32_t initSize,
                                    int32_t maxSize, lua::Function lua, ObjectCallback callback) {
  GetFromBundle(abName, resName, initSize, maxSize, std::move(lua), std::move(callback), true);
}

// The bundle is opened only when no pool has its name; otherwise resName and the sizes go unused
// and `inactive` only selects how the copy is taken.
void ObjectPoolManager::GetFromBundle(const std::string& abName, const std::string& resName, int32_t initSize,
                                      int32_t maxSize, lua::Function lua, ObjectCallback callback, bool inactive) {
  auto take = [inactive](SceneObjectPool* pool) {
    return inactive ? pool->NextAvailableObject2() : pool->NextAvailableObject();
  };
  if (SceneObjectPool* pool = GetPool(abName)) {
    Hand(take(pool), abName, callback, lua);
    return;
  }
  KvAssetbundleLoad* loader = KvAssetbundleLoad::Instance();
  if (!loader) return;
  // Captures by reference, so SyncLoadAb has to run this before it returns; a deferred call would
  // use dead locals and parameters.
  loader->SyncLoadAb(abName, [&](std::shared_ptr<engine::AssetBundle> bundle) {
    std::string error;
    auto tmpl = bundle ? bundle->LoadAsset<engine::ObjectTemplate>(resName, &error) : nullptr;
    if (!tmpl) {
      // No pool without a template: every later request would get nothing from it.
      engine::Log::Errorf("ObjectPoolManager.LuaGetPool: no object template {} in the bundle {}: {}", resName, abName,
                          error);
      KvAssetCacheMgr::UnloadAssets(abName);
      return;
    }
    // Copies start inactive from a pool-local inactive template; the bundle's stays shared.
    if (inactive) tmpl = tmpl->WithActive(false);
    SceneObjectPool* pool = CreatePool(abName, initSize, maxSize, std::move(tmpl));
    // The load is given back on this path as on the failed one. The pool has its own share of the
    // template by now.
    KvAssetCacheMgr::UnloadAssets(abName);
    Hand(take(pool), abName, callback, lua);
  });
}

void ObjectPoolManager::ReleaseFonts() {
  for (const char* name : arrStrs) {
    auto it = m_SceneObjectPools.find(name);
    if (it == m_SceneObjectPools.end()) continue;
    // Free copies are taken out before Drop, so that they are destroyed gradually from releaseList
    // and not all at once with the pool.
    for (auto& go : it->second->TakeAll()) releaseList.emplace_back(go);
    std::unique_ptr<SceneObjectPool> pool = std::move(it->second);
    m_SceneObjectPools.erase(it);
    Drop(std::move(pool));
  }
  // Outside the loop, so the clips are cleared even when none of the named pools exists.
  KvAssetCacheMgr::Instance().Clips.clear();
}

void ObjectPoolManager::UnLoadGo() {
  // Stops the earlier run so that two routines never walk releaseList together. The new run starts
  // from index 0 after a fresh second; entries already destroyed read as null and are skipped.
  if (unload_.IsRunning()) StopRoutine(unload_);
  unload_ = StartRoutine(UnLoad());
}

engine::Routine ObjectPoolManager::UnLoad() {
  co_await engine::WaitForSeconds{1.0f};
  MyDebugger::Log("destroy cnt:", releaseList.size());
  // Taken by index: a destroy may run hooks that add to the list.
  for (size_t i = 0; i < releaseList.size(); ++i) {
    if (engine::Object* o = releaseList[i].Get()) engine::DestroyImmediate(o);
    // Each entry costs a frame, even one already gone: three entries take one second and then
    // three frames. The size is read again after the wait, so objects queued meanwhile are handled
    // before the list is cleared.
    co_await engine::NextFrame{};
  }
  releaseList.clear();
}

}  // namespace Tessel
