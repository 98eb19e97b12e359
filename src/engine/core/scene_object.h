#pragma once
// A node of the scene: name, tag, layer, active flag, one transform, components, children.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;

// Named layers: the engine's own ("Default" 0, "TransparentFX" 1, "Ignore Raycast" 2,
// "Water" 4, "UI" 5, and "drop" 8, the layer of the items a tap in a match picks up) and
// those a game declares for itself (pack.json "layers"). Unknown names map to -1.
namespace Layers {
constexpr int Default = 0;
constexpr int UI = 5;
constexpr int Drop = 8;
constexpr int kCount = 32;  // layer numbers are 0 to 31 (a layer mask has one bit each)
int NameToLayer(std::string_view name);
std::string LayerToName(int layer);
// Why a game's own layers cannot be declared (a name or number the engine's layers or
// another of them already take, a number outside 0–31, an empty name); empty when they can.
std::string CheckDeclared(const std::vector<std::pair<std::string, int>>& layers);
// Replaces the game's own layers with these (checked first: false leaves them as they were).
bool SetDeclared(const std::vector<std::pair<std::string, int>>& layers, std::string* why = nullptr);
}  // namespace Layers

class SceneObject : public Object {
 public:
  COVE_TYPE_NAME(SceneObject)

  // Created through Scene::Create (or the engine's helpers), which own the object.
  SceneObject(Scene& scene, std::string name, std::unique_ptr<Transform> transform);
  ~SceneObject() override;

  Transform* transform() const { return transform_; }
  Scene& scene() const { return *scene_; }

  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  // Takes a component built elsewhere (templates, the component registry).
  Component* AddComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    Attach(std::move(component));
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
    return nullptr;
  }
  Component* GetComponent(std::string_view typeName) const;
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls the method `name` on every component of the object that has it (enabled or not);
  // returns how many had it.
  int SendMessage(std::string_view method, const MessageArg& arg = {});

  bool dontDestroyOnLoad() const { return keepAlive_; }
  bool pendingDestroy() const { return pendingDestroy_; }

 private:
  friend class Scene;
  friend class Engine;
  friend class Transform;
  void Attach(std::unique_ptr<Component> component);
  void UpdateActiveInHierarchy(bool parentActive);
  void ReplaceTransform(std::unique_ptr<Transform> transform);

  Scene* scene_;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;  // [0] is the transform
  std::string tag_ = "Untagged";
  int layer_ = Layers::Default;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool keepAlive_ = false;
  bool pendingDestroy_ = false;
};

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (Transform* child : transform_->children())
    if (auto* t = child->sceneObject()->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (Transform* child : transform_->children())
    for (T* t : child->sceneObject()->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (Transform* t = transform_; t; t = t->parent())
    if (auto* c = t->sceneObject()->GetComponent<T>()) return c;
  return nullptr;
}

}  // namespace engine
