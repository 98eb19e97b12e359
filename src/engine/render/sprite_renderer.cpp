#include "engine/render/sprite_renderer.h"

#include <algorithm>

#include "engine/content/sprite.h"
#include "engine/render/render_system.h"

namespace engine {

namespace {
std::vector<std::string>& LayerNames() {
  static std::vector<std::string> names{"Default"};
  return names;
}
std::vector<SpriteRenderer*>& Enabled() {
  static std::vector<SpriteRenderer*> all;
  return all;
}
}  // namespace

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

std::shared_ptr<Sprite> SpriteRenderer::sprite() const {
  return sprite_ && !sprite_->IsDestroyed() ? sprite_ : nullptr;
}

const std::vector<SpriteRenderer*>& SpriteRenderer::All() { return Enabled(); }

void SpriteRenderer::OnEnable() {
  Enabled().push_back(this);
  RenderSystem::Install();
}

void SpriteRenderer::OnDisable() { std::erase(Enabled(), this); }

}  // namespace engine
