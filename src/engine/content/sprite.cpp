/*
 * Makes sprites that share ownership of their texture but stop handing it out once it is
 * destroyed.
 */
#include "engine/content/sprite.h"

#include "engine/content/texture2d.h"

namespace engine {

// Edges may touch the texture's border: on a 64 pixel wide texture, x 32 with width 32 ends at 64
// and passes, while x 40 ends at 72 and gives null. The sprite takes the texture's name.
std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const Rect& rect, glm::vec2 pivot,
                                       float pixelsPerUnit) {
  if (!texture || texture->IsDestroyed()) return nullptr;
  if (rect.x < 0 || rect.y < 0 || rect.width < 0 || rect.height < 0 ||
      rect.xMax() > static_cast<float>(texture->width()) || rect.yMax() > static_cast<float>(texture->height()))
    return nullptr;
  std::string name = texture->GetName();
  return std::make_shared<Sprite>(std::move(name), std::move(texture), rect, pivot, pixelsPerUnit);
}

Sprite::Sprite(std::string name, std::shared_ptr<Texture2D> texture, const Rect& rect, glm::vec2 pivot,
               float pixelsPerUnit)
    : Asset(std::move(name)), texture_(std::move(texture)), rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit) {}

std::shared_ptr<Texture2D> Sprite::texture() const {
  if (!texture_ || texture_->IsDestroyed()) return nullptr;
  return texture_;
}

}  // namespace engine
