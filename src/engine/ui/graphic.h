#pragma once
// Graphics: the visible parts of a UI tree (images, raw images, texts). Each has a colour
// and may be a raycast target, which is what the event system hits under the pointer.
// Changes mark the graphic dirty; the renderer rebuilds what it draws from them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/rect.h"
#include "engine/core/component.h"
#include "engine/render/color_animatable.h"
#include "engine/ui/vertex_helper.h"

namespace engine {

class Camera;
class Canvas;
struct Ray;
class RectTransform;
class Texture2D;
class Graphic;
namespace UiSystem {
void Add(Graphic* graphic);
void Remove(Graphic* graphic);
}  // namespace UiSystem

class Graphic : public Component, public ColorAnimatable {
 public:
  COVE_TYPE_NAME(Graphic)

  const glm::vec4& color() const { return color_; }
  void SetColor(const glm::vec4& c);
  glm::vec4 AnimatedColor() const override { return color_; }
  void SetAnimatedColor(const glm::vec4& c) override { SetColor(c); }
  // A colour the renderer multiplies the mesh by, apart from the graphic's own: what a
  // button's or toggle's state shows (normal, highlighted, pressed, disabled). Changing it
  // rebuilds nothing.
  const glm::vec4& tint() const { return tint_; }
  void SetTint(const glm::vec4& c) { tint_ = c; }
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
  // The nearest enabled canvas at or above this object.
  Canvas* canvas() const;
  // The root of that canvas, kept until the tree or the set of canvases changes (the
  // raycaster asks for it for every graphic of every pointer event).
  Canvas* rootCanvas() const;
  // The sibling indices from below the root canvas down to this object (cached likewise):
  // graphics later in this order are drawn, and hit, in front.
  const std::vector<int>& treeOrder() const;

  // Whether the screen point lies on this graphic seen through `eventCamera` (none: overlay).
  virtual bool Raycast(glm::vec2 screenPoint, const Camera* eventCamera) const;
  // The raycaster's test: whether a ray in world space meets the rectangle (ahead of the
  // origin unless `both ways`, as for overlay canvases whose ray has no true origin).
  bool HitBy(const Ray& ray, bool bothWays) const;

  bool verticesDirty() const { return verticesDirty_; }
  void SetVerticesDirty() { verticesDirty_ = true; }
  void ClearDirty() { verticesDirty_ = false; }

  // The mesh in local space; rebuilt first when dirty or when the rectangle changed size
  // (the layout stage rebuilds every drawn graphic, so the renderer finds it fresh).
  const VertexHelper& mesh();
  void Rebuild();
  // The texture the mesh samples; null draws plain colour.
  virtual std::shared_ptr<Texture2D> mainTexture() const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Fills the mesh; the default is the rectangle in the graphic's colour.
  virtual void OnPopulateMesh(VertexHelper& vh);
  // Whether the kept mesh no longer matches what it samples (a text's glyph atlas grew).
  virtual bool MeshStale() const { return false; }

 private:
  friend void UiSystem::Add(Graphic*);
  friend void UiSystem::Remove(Graphic*);
  size_t registryIndex_ = SIZE_MAX;
  void RefreshTreeCache() const;
  mutable Canvas* rootCanvas_ = nullptr;
  mutable std::vector<int> treeOrder_;
  mutable unsigned long long treeVersion_ = UINT64_MAX;
  mutable unsigned long long canvasVersion_ = UINT64_MAX;
  glm::vec4 color_{1.0f, 1.0f, 1.0f, 1.0f};
  glm::vec4 tint_{1.0f, 1.0f, 1.0f, 1.0f};
  bool verticesDirty_ = true;
  VertexHelper mesh_;
  Rect meshRect_{0, 0, -1, -1};
};

template <class D>
void Describe(D& d, Of<Graphic>) {
  d.template Base<Component>("Component")
      .template Property<&Graphic::color, &Graphic::SetColor>("color")
      .template Field<&Graphic::raycastTarget>("raycastTarget");
}

}  // namespace engine
