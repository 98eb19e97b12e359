/*
 * Turns a sprite into one world-space quad: the sprite's size and pivot give local corners, the
 * object's transform places them, and the sprite's rectangle within its texture gives the texture
 * coordinates.
 */
#include "engine/render/sprite_renderer.h"

#include <utility>

#include "engine/content/material.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/core/transform.h"
#include "engine/render/render_context.h"

namespace engine {

std::shared_ptr<Sprite> SpriteRenderer::sprite() const {
  // A destroyed sprite counts as none, even while the pointer still holds it.
  return sprite_ && !sprite_->IsDestroyed() ? sprite_ : nullptr;
}

void SpriteRenderer::Render(RenderContext& context) {
  auto s = sprite();
  auto tex = s ? s->texture() : nullptr;
  if (!tex || tex->width() <= 0 || tex->height() <= 0) return;
  const Rect& sr = s->rect();
  const float ppu = s->pixelsPerUnit() > 0 ? s->pixelsPerUnit() : 100.0f;
  // The pivot is in pixels: 200x100 at 100 per unit, pivot (100, 50), spans (-1, -0.5) to (1,
  // 0.5).
  glm::vec2 min = -s->pivot() / ppu, max = min + sr.size() / ppu;
  // Swapping positions but not texture coordinates mirrors the image within the same area.
  if (flipX) std::swap(min.x, max.x);
  if (flipY) std::swap(min.y, max.y);
  const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
  const glm::mat4& m = transform()->localToWorld();
  const glm::vec3 corners[4] = {
      glm::vec3(m * glm::vec4(min.x, min.y, 0, 1)), glm::vec3(m * glm::vec4(min.x, max.y, 0, 1)),
      glm::vec3(m * glm::vec4(max.x, max.y, 0, 1)), glm::vec3(m * glm::vec4(max.x, min.y, 0, 1))};
  // The sprite's own texture, tinted (and placed) by the material when there is one.
  MaterialLook look = MaterialLook::Of(sharedMaterial().get());
  look.texture = tex;
  context.DrawQuad(look, corners, {sr.x / tw, sr.y / th}, {sr.xMax() / tw, sr.yMax() / th}, color);
}

}  // namespace engine
