#pragma once
// Named pools of scene objects (SceneObjectPool), one per template, so that short-lived
// copies (hit numbers, effects, list items) are reused; and one generic pool of plain
// objects per element type. Registered at start-up as "ObjectPoolManager"; scripts reach
// it through LuaHelper.GetPoolManager(). Main thread only.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "assets/scene_object_pool.h"
#include "engine/core/routine.h"
#include "framework/manager.h"
#include "framework/object_pool.h"
#include "lua/ref.h"

namespace engine {
class ObjectTemplate;
class SceneObject;
class Transform;
}  // namespace engine

namespace Tessel {

class ObjectPoolManager : public Manager {
 public:
  COVE_TYPE_NAME(ObjectPoolManager)
  using ObjectCallback = std::function<void(engine::SceneObject*)>;

  // The hit-number pools ReleaseFonts frees, in order.
  static constexpr std::array<const char*, 8> arrStrs = {"Mianyi",  "Fanshan",     "_Damage",     "_Crit",
                                                         "_Shanbi", "PrefabHuifu", "SpecialHurt", "EquipHuifu"};
  // Objects waiting for the gradual destroy of UnLoadGo.
  static inline std::vector<engine::Ref<engine::Object>> releaseList;

  std::map<std::string, std::unique_ptr<SceneObjectPool>> m_SceneObjectPools;
  std::map<std::string, std::unique_ptr<GenericPool>> m_ObjectPools;

  ~ObjectPoolManager() override;

  // "ObjectPool" under this manager's object, made on first use.
  engine::Transform* PoolRootObject();

  // ---- scene-object pools ----
  // The pool of that name when there is one (its template and sizes are kept), else a new one.
  SceneObjectPool* CreatePool(const std::string& poolName, int32_t initSize, int32_t maxSize,
                              std::shared_ptr<engine::ObjectTemplate> tmpl);
  SceneObjectPool* CreatePool2(const std::string& poolName, int32_t initSize, int32_t maxSize,
                               std::shared_ptr<engine::ObjectTemplate> tmpl, bool isRecycle);
  SceneObjectPool* GetPool(const std::string& poolName) const;
  bool isExist(const std::string& poolName) const { return m_SceneObjectPools.count(poolName) > 0; }
  int Cnt() const { return static_cast<int>(m_SceneObjectPools.size()); }
  engine::SceneObject* Get(const std::string& poolName);
  void Release(const std::string& poolName, engine::SceneObject* go);
  void RemovePool(const std::string& poolName);
  // Drops the pools whose copies come from templates that are out of date (a bundle rebuilt
  // while the game runs): `stale` says which, by pool name and template. Their free copies go
  // with them; copies in use are destroyed when their delayDestroy would have returned them,
  // so a pool made again holds only new copies. Returns the names dropped.
  std::vector<std::string> DropPools(
      const std::function<bool(const std::string& name, const engine::ObjectTemplate*)>& stale);

  // A pool per bundle name, made from the template `resName` of that bundle on first use;
  // the object goes to `callback`, then to `lua` (released after). LuaGetPool2 hands out
  // inactive objects.
  void LuaGetPool(const std::string& abName, const std::string& resName, int32_t initSize, int32_t maxSize,
                  lua::Function lua, ObjectCallback callback = {});
  void LuaGetPool2(const std::string& abName, const std::string& resName, int32_t initSize, int32_t maxSize,
                   lua::Function lua, ObjectCallback callback = {});

  // Frees the hit-number pools: their free copies go to releaseList, and the skill clips of
  // the asset cache are dropped.
  void ReleaseFonts();
  // (Re)starts UnLoad: one second later, destroys releaseList's entries one per frame.
  void UnLoadGo();
  engine::Routine UnLoad();

  // ---- generic pools, one per element type ----
  template <class T>
  ObjectPool<T>* CreatePool(typename ObjectPool<T>::Action actionOnGet = {},
                            typename ObjectPool<T>::Action actionOnRelease = {}) {
    auto pool = std::make_unique<ObjectPool<T>>(std::move(actionOnGet), std::move(actionOnRelease));
    ObjectPool<T>* raw = pool.get();
    m_ObjectPools[typeid(T).name()] = std::move(pool);
    return raw;
  }
  template <class T>
  ObjectPool<T>* GetPool() const {
    auto it = m_ObjectPools.find(typeid(T).name());
    return it == m_ObjectPools.end() ? nullptr : static_cast<ObjectPool<T>*>(it->second.get());
  }
  template <class T>
  std::shared_ptr<T> Get() {
    ObjectPool<T>* pool = GetPool<T>();
    return pool ? pool->Get() : nullptr;
  }
  template <class T>
  void Release(std::shared_ptr<T> obj) {
    if (ObjectPool<T>* pool = GetPool<T>()) pool->Release(std::move(obj));
  }

 private:
  void GetFromBundle(const std::string& abName, const std::string& resName, int32_t initSize, int32_t maxSize,
                     lua::Function lua, ObjectCallback callback, bool inactive);
  static void Hand(engine::SceneObject* go, const std::string& abName, ObjectCallback& callback, lua::Function& lua);
  // Removes the pool from the map and destroys it (script handles to it test null).
  static void Drop(std::unique_ptr<SceneObjectPool> pool);

  engine::Ref<engine::SceneObject> m_PoolRootObject;
  engine::RoutineHandle unload_;
};

}  // namespace Tessel
