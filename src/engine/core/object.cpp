/*
 * Gives each object a process-wide number and a shared handle; clearing the handle's pointer is
 * what turns weak references false.
 */
#include "engine/core/object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<int32_t> g_nextInstanceId{1};
}

Object::Object(std::string name)
    : name_(std::move(name)),
      instanceId_(g_nextInstanceId.fetch_add(1, std::memory_order_relaxed)),
      handle_(std::make_shared<ObjectHandle>()) {
  handle_->object = this;
}

// A Ref keeps only the handle alive, not the object.
Object::~Object() { handle_->object = nullptr; }

void DestroyAsset(Object* object) {
  if (object) object->MarkDestroyed();
}

}  // namespace engine
