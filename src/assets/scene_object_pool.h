#pragma once
// One named pool of copies of one object template: inactive copies wait under the pool's
// root, the last returned on top. Not fixed in size: an empty pool makes a fresh copy and
// every return is accepted. An engine object, so script handles to it test null once its
// manager removed it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {
class ObjectTemplate;
class SceneObject;
class Transform;
}  // namespace engine

namespace Tessel {

class SceneObjectPool : public engine::Object {
 public:
  COVE_TYPE_NAME(SceneObjectPool)

  int32_t maxSize = 0;   // recorded, not enforced
  int32_t poolSize = 0;  // copies made at creation
  std::string poolName;
  engine::Ref<engine::Transform> poolRoot;
  std::shared_ptr<engine::ObjectTemplate> poolTemplate;             // none after Release
  std::vector<engine::Ref<engine::SceneObject>> availableObjStack;  // back is the top

  // Makes `initCount` copies at once; with `needRecycle` each carries a ResName naming the pool.
  SceneObjectPool(std::string poolName, std::shared_ptr<engine::ObjectTemplate> tmpl, int32_t initCount,
                  int32_t maxSize, engine::Transform* pool, bool needRecycle);

  // The top copy (or a fresh one when none is free), active. None only when the pool is
  // empty and has no template.
  engine::SceneObject* NextAvailableObject();
  // The same, left inactive.
  engine::SceneObject* NextAvailableObject2();
  // Takes `po` back when `pool` is this pool's name; otherwise logs the mistake and leaves
  // `po` where it is.
  void ReturnObjectToPool(const std::string& pool, engine::SceneObject* po);
  // Destroys the free copies (end of frame) and lets the template go.
  void Release();

  // Pops the free copies, top first, for whoever destroys them later.
  std::vector<engine::Ref<engine::SceneObject>> TakeAll();

 private:
  void AddObjectToPool(engine::SceneObject* go, bool needRecycle);
  engine::SceneObject* Take();
};

}  // namespace Tessel
