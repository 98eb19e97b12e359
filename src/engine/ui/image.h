#pragma once
// An image: a sprite drawn in the rectangle, tinted by the colour; "filled" images show
// only the fill amount of it (a loading bar, a cool-down).
#include <memory>

#include "engine/ui/graphic.h"

namespace engine {

class Sprite;
class Texture2D;

class Image : public Graphic {
 public:
  COVE_TYPE_NAME(Image)

  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

  // The sprite, or null when none is set or it has been destroyed with its bundle.
  std::shared_ptr<Sprite> sprite() const;
  void SetSprite(std::shared_ptr<Sprite> sprite);
  Type type() const { return type_; }
  void SetType(Type t);
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m);
  // Clamped to [0, 1].
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);
  int fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int origin);
  bool fillClockwise = true;
  bool preserveAspect = false;

  // Sizes the rectangle to the sprite's pixel size.
  void SetNativeSize();

  std::shared_ptr<Texture2D> mainTexture() const override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  // Sprite pixels per local unit: the sprite's pixels per unit over the canvas's reference.
  float PixelsPerLocalUnit() const;
  void PopulateSimple(VertexHelper& vh, const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax) const;
  void PopulateSliced(VertexHelper& vh, const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax) const;
  void PopulateTiled(VertexHelper& vh, const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax) const;
  void PopulateFilled(VertexHelper& vh, const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax) const;

  std::shared_ptr<Sprite> sprite_;
  Type type_ = Type::Simple;
  FillMethod fillMethod_ = FillMethod::Radial360;
  float fillAmount_ = 1.0f;
  int fillOrigin_ = 0;
};

template <class D>
void Describe(D& d, Of<Image>) {
  d.template Base<Graphic>("Graphic")
      // Sprites are not shared from themselves, so scripts cannot hand one back.
      .TemplateOnly()
      .template Property<&Image::sprite, &Image::SetSprite>("sprite")
      // "type" names the component type in a template; the image kind needs another key.
      .TemplateOnly()
      .template Property<&Image::type, &Image::SetType>("imageType")
      .template Property<&Image::fillMethod, &Image::SetFillMethod>("fillMethod")
      .template Property<&Image::fillAmount, &Image::SetFillAmount>("fillAmount")
      .template Property<&Image::fillOrigin, &Image::SetFillOrigin>("fillOrigin")
      .template Field<&Image::fillClockwise>("fillClockwise")
      .template Field<&Image::preserveAspect>("preserveAspect");
}

}  // namespace engine
