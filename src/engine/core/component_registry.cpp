/*
 * Keeps the process-wide map from type name to component type, and swaps assets across a scene
 * with its help. Put stores what the header's Register templates build, and Find serves lookups by
 * name. ReplaceAssetsInScene walks down from each root and uses the registered fields to reach the
 * assets a component holds.
 */
#include "engine/core/component_registry.h"

#include "engine/core/scene.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Get() {
  static ComponentRegistry registry;
  return registry;
}

ComponentRegistry::ComponentRegistry() {
  Register<Transform>();
  // Filled through *this, because calling Get() here would re-enter the initialization of its own
  // static.
  RegisterBuiltInComponents(*this);
}

ComponentType& ComponentRegistry::Put(ComponentType type) {
  std::string name = type.name;
  auto it = types_.find(name);
  if (it != types_.end()) {
    // Assigned in place, so the entry keeps its address and a builder still pointing at it stays
    // usable.
    it->second = std::move(type);
    return it->second;
  }
  return types_.emplace(std::move(name), std::move(type)).first->second;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> out;
  out.reserve(types_.size());
  for (const auto& [name, type] : types_) out.push_back(name);
  return out;
}

namespace {

int ReplaceInTree(const SceneObject& o, const ComponentRegistry& registry, const AssetReplacement& replacement) {
  int changed = 0;
  for (const auto& c : o.components()) {
    if (!c || c->IsDestroyed()) continue;
    // Both counts add up: a component whose own call reports 2 and which has one replaced field
    // adds 3. An unregistered type adds just its own.
    changed += c->ReplaceAssets(replacement);
    if (const ComponentType* type = registry.Find(c->TypeName()))
      for (const ComponentField& f : type->fields)
        if (f.replace && f.replace(*c, replacement)) ++changed;
  }
  for (Transform* child : o.transform()->children())
    changed += ReplaceInTree(*child->sceneObject(), registry, replacement);
  return changed;
}

}  // namespace

int ReplaceAssetsInScene(const Scene& scene, const AssetReplacement& replacement) {
  int changed = 0;
  for (SceneObject* root : scene.Roots()) changed += ReplaceInTree(*root, ComponentRegistry::Get(), replacement);
  return changed;
}

void ComponentRegistry::Remove(std::string_view name) {
  auto it = types_.find(name);
  if (it != types_.end()) types_.erase(it);
}

}  // namespace engine
