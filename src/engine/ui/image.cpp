/*
 * Holds an image's sprite and fill settings; each setter that changes what is drawn marks the mesh
 * dirty for a later rebuild. A destroyed sprite reads as null even while the image still holds it.
 */
#include "engine/ui/image.h"

#include <algorithm>

#include "engine/content/sprite.h"
#include "engine/ui/rect_transform.h"

namespace engine {

std::shared_ptr<Sprite> Image::sprite() const { return sprite_ && !sprite_->IsDestroyed() ? sprite_ : nullptr; }

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
  sprite_ = std::move(sprite);
  SetVerticesDirty();
}

void Image::SetType(Type t) {
  type_ = t;
  SetVerticesDirty();
}

void Image::SetFillMethod(FillMethod m) {
  fillMethod_ = m;
  SetVerticesDirty();
}

void Image::SetFillAmount(float amount) {
  float a = std::clamp(amount, 0.0f, 1.0f);
  if (a == fillAmount_) return;
  fillAmount_ = a;
  SetVerticesDirty();
}

void Image::SetFillOrigin(int origin) {
  fillOrigin_ = origin;
  SetVerticesDirty();
}

void Image::SetNativeSize() {
  auto s = sprite();
  RectTransform* rt = rectTransform();
  if (!s || !rt) return;
  // With both anchors at one point the size delta is the whole size, not an addition to the
  // parent's stretch.
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta({s->rect().width, s->rect().height});
}

}  // namespace engine
