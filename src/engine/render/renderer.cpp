/*
 * Keeps the sorting layer names and the list of enabled renderers, from which the render system
 * builds each camera's drawing order. A renderer joins the list in OnEnable and leaves it in
 * OnDisable. Its material is shared until material() swaps in a private copy, which OnDestroy
 * destroys.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/content/material.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/render_system.h"
#include "engine/render/sorting_group.h"

namespace engine {

namespace {
std::vector<std::string>& LayerNames() {
  static std::vector<std::string> names{"Default"};
  return names;
}
std::vector<Renderer*>& Enabled() {
  static std::vector<Renderer*> all;
  return all;
}
}  // namespace

// IndexOf falls back on "Default", so the list must hold it: {"Back", "Front"} becomes Default 0,
// Back 1, Front 2.
void SortingLayers::Set(std::vector<std::string> names) {
  if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
  LayerNames() = std::move(names);
}

int SortingLayers::IndexOf(const std::string& name) {
  const auto& names = LayerNames();
  auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) it = std::find(names.begin(), names.end(), "Default");
  return static_cast<int>(it - names.begin());
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
  return shared_ && !shared_->IsDestroyed() ? shared_ : nullptr;
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) { shared_ = std::move(m); }

std::shared_ptr<Material> Renderer::material() {
  // The copy is reused only while it is still the one in use; after SetSharedMaterial sets
  // another, a new copy is made from that.
  if (instance_ && !instance_->IsDestroyed() && shared_ == instance_) return instance_;
  auto shared = sharedMaterial();
  instance_ = shared ? shared->Copy() : std::make_shared<Material>("Default");
  if (shared) instance_->SetName(shared->GetName() + " (Instance)");
  shared_ = instance_;
  return instance_;
}

SortingGroup* Renderer::sortingGroup() const {
  // The search starts at the renderer's own object and passes over disabled groups to those above.
  for (Transform* t = transform(); t; t = t->parent())
    if (auto* g = t->sceneObject()->GetComponent<SortingGroup>(); g && g->enabled()) return g;
  return nullptr;
}

const std::vector<Renderer*>& Renderer::All() { return Enabled(); }

void Renderer::OnEnable() {
  Enabled().push_back(this);
  RenderSystem::Install();
}

void Renderer::OnDisable() { std::erase(Enabled(), this); }

void Renderer::OnDestroy() {
  // The instance belongs to this renderer alone.
  if (instance_ && !instance_->IsDestroyed()) DestroyAsset(instance_.get());
}

}  // namespace engine
