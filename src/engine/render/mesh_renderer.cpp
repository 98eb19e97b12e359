/*
 * Draws one quad by taking its four local corners through the object's matrix, so rotation and
 * scale apply; without a material nothing is drawn.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/content/material.h"
#include "engine/core/transform.h"
#include "engine/render/render_context.h"

namespace engine {

void MeshRenderer::Render(RenderContext& context) {
  auto m = sharedMaterial();
  if (!m) return;
  const glm::vec2 h = size * 0.5f;
  const glm::mat4& w = transform()->localToWorld();
  // Corners run lower left, upper left, upper right, lower right.
  const glm::vec3 corners[4] = {glm::vec3(w * glm::vec4(-h.x, -h.y, 0, 1)), glm::vec3(w * glm::vec4(-h.x, h.y, 0, 1)),
                                glm::vec3(w * glm::vec4(h.x, h.y, 0, 1)), glm::vec3(w * glm::vec4(h.x, -h.y, 0, 1))};
  context.DrawQuad(MaterialLook::Of(m.get()), corners, {0, 0}, {1, 1}, color);
}

}  // namespace engine
