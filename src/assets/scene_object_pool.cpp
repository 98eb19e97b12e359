/*
 * Lends out copies of one template and keeps the free ones inactive on a stack. Both
 * NextAvailableObject variants draw through Take, while the constructor and ReturnObjectToPool
 * store through AddObjectToPool. Copies in use are not tracked, so Release and TakeAll reach only
 * those waiting on the stack.
 */
#include "assets/scene_object_pool.h"

#include <fmt/format.h>

#include "engine/content/object_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "framework/res_name.h"

namespace Tessel {

SceneObjectPool::SceneObjectPool(std::string name, std::shared_ptr<engine::ObjectTemplate> tmpl, int32_t initCount,
                                 int32_t maxSizeIn, engine::Transform* pool, bool needRecycle)
    : engine::Object(name),
      maxSize(maxSizeIn),
      poolSize(initCount),
      poolName(std::move(name)),
      poolRoot(pool),
      poolTemplate(std::move(tmpl)) {
  // Without a template the pool starts empty, and Take can only hand out copies returned to it.
  if (!poolTemplate) return;
  for (int32_t i = 0; i < initCount; ++i)
    if (engine::SceneObject* go = poolTemplate->Instantiate()) AddObjectToPool(go, needRecycle);
}

void SceneObjectPool::AddObjectToPool(engine::SceneObject* go, bool needRecycle) {
  if (needRecycle) go->AddComponent<ResName>()->resName = poolName;
  go->SetActive(false);
  availableObjStack.emplace_back(go);
  // Copies nobody moved come back to where they are: no re-placing of their rectangles.
  if (go->transform()->parent() != poolRoot.Get()) go->transform()->SetParent(poolRoot.Get(), false);
}

engine::SceneObject* SceneObjectPool::Take() {
  // A copy someone destroyed while it waited counts as gone.
  while (!availableObjStack.empty()) {
    engine::Ref<engine::SceneObject> top = std::move(availableObjStack.back());
    availableObjStack.pop_back();
    if (top && !top->pendingDestroy()) return top.Get();
  }
  return poolTemplate ? poolTemplate->Instantiate() : nullptr;
}

engine::SceneObject* SceneObjectPool::NextAvailableObject() {
  engine::SceneObject* go = Take();
  if (go) go->SetActive(true);
  return go;
}

engine::SceneObject* SceneObjectPool::NextAvailableObject2() {
  engine::SceneObject* go = Take();
  // Copies from the stack are inactive already; this is for a fresh one, which Take returns as the
  // template made it.
  if (go) go->SetActive(false);
  return go;
}

void SceneObjectPool::ReturnObjectToPool(const std::string& pool, engine::SceneObject* po) {
  if (pool != poolName) {
    engine::Log::Error(fmt::format("Trying to add object to incorrect pool {0} ", poolName));
    return;
  }
  if (!po) return;
  // Taken twice from the stack, one copy would serve two users at once.
  for (const auto& go : availableObjStack)
    if (go == po) {
      engine::Log::Warningf("SceneObjectPool {}: {} is already in the pool", poolName, po->GetName());
      return;
    }
  // False, so that a copy given its ResName by the constructor does not get a second one on each
  // return.
  AddObjectToPool(po, false);
}

void SceneObjectPool::Release() {
  for (auto& go : availableObjStack)
    if (go) engine::Destroy(go.Get());
  availableObjStack.clear();
  // From here on Take returns null once the stack is empty instead of making a copy.
  poolTemplate.reset();
}

std::vector<engine::Ref<engine::SceneObject>> SceneObjectPool::TakeAll() {
  // Reversed because the back is the top: a stack of a, b, c comes out as c, b, a. The template
  // stays, so the pool can still make copies.
  std::vector<engine::Ref<engine::SceneObject>> out(availableObjStack.rbegin(), availableObjStack.rend());
  availableObjStack.clear();
  return out;
}

}  // namespace Tessel
