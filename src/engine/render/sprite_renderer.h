#pragma once
// A sprite in the world: drawn by every camera that sees its layer, as a quad of the
// sprite's size in world units (pixels over pixels per unit) around its pivot, tinted and
// optionally flipped. Renderers draw back to front by sorting layer, then order in the layer,
// then distance from the camera (farther first).
#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/render/color_animatable.h"

namespace engine {

class Sprite;

// Sorting layers in drawing order (the first is drawn first). "Default" is always there.
namespace SortingLayers {
void Set(std::vector<std::string> names);
// The layer's place in the order; unknown names sort as "Default".
int IndexOf(const std::string& name);
}  // namespace SortingLayers

class SpriteRenderer : public Component, public ColorAnimatable {
 public:
  COVE_TYPE_NAME(SpriteRenderer)

  std::shared_ptr<Sprite> sprite() const;
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
  glm::vec4 color{1.0f};
  bool flipX = false;
  bool flipY = false;
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

  // Enabled sprite renderers, in the order they were enabled.
  static const std::vector<SpriteRenderer*>& All();

  glm::vec4 AnimatedColor() const override { return color; }
  void SetAnimatedColor(const glm::vec4& c) override { color = c; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<Sprite> sprite_;
};

}  // namespace engine
