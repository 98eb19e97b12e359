#pragma once
// A rectangle of a texture with a pivot, as images and rich text draw it.
#include <memory>
#include <string>
#include <string_view>

#include <glm/common.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/asset.h"
#include "engine/core/rect.h"

namespace engine {

class Texture2D;

class Sprite : public Asset {
 public:
  COVE_TYPE_NAME(Sprite)
  static constexpr std::string_view kAssetType = "sprite";  // its type in a bundle index

  // `rect` in texture pixels, `pivot` normalised within the rect ((0.5, 0.5) is the centre).
  // Null when the texture is missing or the rect does not lie within it.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const Rect& rect, glm::vec2 pivot,
                                        float pixelsPerUnit = 100.0f);

  Sprite(std::string name, std::shared_ptr<Texture2D> texture, const Rect& rect, glm::vec2 pivot, float pixelsPerUnit);

  // The texture, or null once it has been destroyed.
  std::shared_ptr<Texture2D> texture() const;
  const Rect& rect() const { return rect_; }
  // The pivot in pixels from the rect's lower-left corner.
  glm::vec2 pivot() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
  glm::vec2 normalizedPivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // The nine-slice border in pixels: left, bottom, right, top (zero: not sliced).
  const glm::vec4& border() const { return border_; }
  void SetBorder(const glm::vec4& b) { border_ = glm::max(b, glm::vec4(0.0f)); }

 private:
  std::shared_ptr<Texture2D> texture_;
  Rect rect_;
  glm::vec2 pivot_;
  float pixelsPerUnit_;
  glm::vec4 border_{0.0f};
};

}  // namespace engine
