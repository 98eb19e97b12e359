#include "engine/ui/graphic.h"

#include "engine/content/texture2d.h"
#include "engine/core/scene_object.h"
#include "engine/ui/mesh_modifier.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"

namespace engine {

void Graphic::SetColor(const glm::vec4& c) {
  if (c == color_) return;
  color_ = c;
  SetVerticesDirty();
}

RectTransform* Graphic::rectTransform() const {
  return sceneObject() ? dynamic_cast<RectTransform*>(sceneObject()->transform()) : nullptr;
}

Canvas* Graphic::canvas() const {
  for (Transform* t = transform(); t; t = t->parent())
    if (auto* c = t->sceneObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return c;
  return nullptr;
}

bool Graphic::Raycast(glm::vec2 screenPoint, const Camera* eventCamera) const {
  const RectTransform* rt = rectTransform();
  return rt && RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint, eventCamera);
}

std::shared_ptr<Texture2D> Graphic::mainTexture() const { return nullptr; }

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  vh.AddRect({r.x, r.y}, {r.xMax(), r.yMax()}, {0, 0}, {1, 1}, color_);
}

const VertexHelper& Graphic::mesh() {
  const RectTransform* rt = rectTransform();
  Rect r = rt ? rt->rect() : Rect{};
  if (verticesDirty_ || !(r == meshRect_) || MeshStale()) Rebuild();
  return mesh_;
}

void Graphic::Rebuild() {
  const RectTransform* rt = rectTransform();
  meshRect_ = rt ? rt->rect() : Rect{};
  verticesDirty_ = false;
  mesh_.Clear();
  OnPopulateMesh(mesh_);
  if (!sceneObject()) return;
  for (const auto& c : sceneObject()->components())
    if (auto* effect = dynamic_cast<BaseMeshEffect*>(c.get()); effect && effect->isActiveAndEnabled())
      effect->ModifyMesh(mesh_);
}

void BaseMeshEffect::SetGraphicDirty() {
  if (!sceneObject()) return;
  for (const auto& c : sceneObject()->components())
    if (auto* g = dynamic_cast<Graphic*>(c.get())) g->SetVerticesDirty();
}

}  // namespace engine
