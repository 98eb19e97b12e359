#pragma once
// The loaded scene: owns every scene object. Objects marked to be kept alive survive a
// scene load; all others are destroyed by it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene_object.h"

namespace engine {

class Engine;

class Scene {
 public:
  explicit Scene(Engine& engine) : engine_(&engine) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return *engine_; }
  const std::string& name() const { return name_; }

  // A new active root object (or a child of `parent`).
  SceneObject* Create(std::string name, Transform* parent = nullptr);
  // The same, with a rectangle transform or another transform subclass.
  SceneObject* Create(std::string name, std::unique_ptr<Transform> transform, Transform* parent = nullptr);

  // Lookups see active objects only, as scripts expect.
  SceneObject* Find(std::string_view nameOrPath) const;  // "a" or "a/b/c" (from a root)
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    for (auto& o : objects_)
      if (o && !o->IsDestroyed() && (includeInactive || o->activeInHierarchy()))
        if (auto* c = o->GetComponent<T>()) return c;
    return nullptr;
  }
  Component* FindComponent(std::string_view typeName, bool includeInactive = false) const;
  std::vector<SceneObject*> Roots() const;

  void DontDestroyOnLoad(SceneObject* object);
  // Destroys every root not kept alive (at once) and names the new scene.
  void Load(std::string name);

  size_t ObjectCount() const;

 private:
  friend class Engine;
  friend class SceneObject;
  Engine* engine_;
  std::string name_ = "Start";
  std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order; null slots until compacted
};

}  // namespace engine
