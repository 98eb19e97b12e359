/*
 * Draws a texture, or the part chosen by the uv rectangle, as one quad over the component's
 * rectangle; changing either marks the vertices dirty.
 */
#include "engine/ui/raw_image.h"

#include "engine/content/texture2d.h"
#include "engine/ui/rect_transform.h"

namespace engine {

std::shared_ptr<Texture2D> RawImage::texture() const {
  return texture_ && !texture_->IsDestroyed() ? texture_ : nullptr;
}

void RawImage::SetTexture(std::shared_ptr<Texture2D> texture) {
  texture_ = std::move(texture);
  SetVerticesDirty();
}

void RawImage::SetUvRect(const Rect& r) {
  uvRect_ = r;
  SetVerticesDirty();
}

void RawImage::SetNativeSize() {
  auto t = texture();
  RectTransform* rt = rectTransform();
  if (!t || !rt) return;
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta({t->width() * uvRect_.width, t->height() * uvRect_.height});
}

void RawImage::OnPopulateMesh(VertexHelper& vh) {
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  if (r.width <= 0 || r.height <= 0) return;
  vh.AddRect({r.x, r.y}, {r.xMax(), r.yMax()}, uvRect_.position(), uvRect_.position() + uvRect_.size(), color());
}

}  // namespace engine
