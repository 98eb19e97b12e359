#pragma once
// A sprite in the world: drawn by every camera that sees its layer, as a quad of the
// sprite's size in world units (pixels over pixels per unit) around its pivot, tinted and
// optionally flipped.
#include <memory>

#include <glm/vec4.hpp>

#include "engine/render/color_animatable.h"
#include "engine/render/renderer.h"

namespace engine {

class Sprite;

class SpriteRenderer : public Renderer, public ColorAnimatable {
 public:
  COVE_TYPE_NAME(SpriteRenderer)

  std::shared_ptr<Sprite> sprite() const;
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
  glm::vec4 color{1.0f};
  bool flipX = false;
  bool flipY = false;

  glm::vec4 AnimatedColor() const override { return color; }
  void SetAnimatedColor(const glm::vec4& c) override { color = c; }

  void Render(RenderContext& context) override;

 private:
  std::shared_ptr<Sprite> sprite_;
};

template <class D>
void Describe(D& d, Of<SpriteRenderer>) {
  d.template Base<Renderer>("Renderer")
      // Sprites are not shared from themselves, so scripts cannot hand one back.
      .TemplateOnly()
      .template Property<&SpriteRenderer::sprite, &SpriteRenderer::SetSprite>("sprite")
      .template Field<&SpriteRenderer::color>("color")
      .template Field<&SpriteRenderer::flipX>("flipX")
      .template Field<&SpriteRenderer::flipY>("flipY");
}

}  // namespace engine
