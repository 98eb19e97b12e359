#pragma once
// A flat quad in the object's x-y plane, `size` world units across, centred on the object,
// covered by its material's main texture (placed by the material's offset and scale, and
// repeated where that leaves the texture). The only mesh the scenes need: banners, glows.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
 public:
  COVE_TYPE_NAME(MeshRenderer)

  glm::vec2 size{1.0f, 1.0f};
  glm::vec4 color{1.0f};

  void Render(RenderContext& context) override;
};

template <class D>
void Describe(D& d, Of<MeshRenderer>) {
  d.template Base<Renderer>("Renderer")
      .template Field<&MeshRenderer::size>("size")
      .template Field<&MeshRenderer::color>("color");
}

}  // namespace engine
