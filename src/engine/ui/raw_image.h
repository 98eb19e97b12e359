#pragma once
// A raw image: a whole texture (or a part of it, by uv rectangle) drawn in the rectangle.
#include <memory>

#include "engine/core/rect.h"
#include "engine/ui/graphic.h"

namespace engine {

class Texture2D;

class RawImage : public Graphic {
 public:
  COVE_TYPE_NAME(RawImage)

  std::shared_ptr<Texture2D> texture() const;
  void SetTexture(std::shared_ptr<Texture2D> texture);
  const Rect& uvRect() const { return uvRect_; }
  void SetUvRect(const Rect& r);
  void SetNativeSize();

  std::shared_ptr<Texture2D> mainTexture() const override { return texture(); }

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  std::shared_ptr<Texture2D> texture_;
  Rect uvRect_{0, 0, 1, 1};
};

template <class D>
void Describe(D& d, Of<RawImage>) {
  d.template Base<Graphic>("Graphic")
      .template Property<&RawImage::texture, &RawImage::SetTexture>("texture")
      .template Property<&RawImage::uvRect, &RawImage::SetUvRect>("uvRect");
}

}  // namespace engine
