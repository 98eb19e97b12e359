/*
 * Keeps a graphic's mesh and its place in the canvas tree, both worked out on demand. Changes only
 * set a dirty flag; mesh() then calls Rebuild, which fills the mesh through OnPopulateMesh and
 * passes it to the mesh effects on the same object. The root canvas and tree order are cached
 * against two global version counters, and HitBy tests a ray against the rectangle.
 */
#include "engine/ui/graphic.h"

#include <algorithm>

#include "engine/content/texture2d.h"
#include "engine/render/camera.h"
#include "engine/core/scene_object.h"
#include "engine/ui/mesh_modifier.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/ui_system.h"

namespace engine {

void Graphic::SetColor(const glm::vec4& c) {
  if (c == color_) return;
  color_ = c;
  SetVerticesDirty();
}

RectTransform* Graphic::rectTransform() const {
  return sceneObject() ? dynamic_cast<RectTransform*>(sceneObject()->transform()) : nullptr;
}

void Graphic::OnEnable() {
  SetVerticesDirty();
  UiSystem::Add(this);
}

void Graphic::OnDisable() { UiSystem::Remove(this); }

// The path holds sibling indices from just below the root canvas: the third child of its first
// child gets {0, 2}. A graphic on the root canvas's own object gets an empty path, which sorts
// before the others and so lies behind them.
void Graphic::RefreshTreeCache() const {
  auto tree = Transform::hierarchyVersion();
  auto canvases = UiSystem::canvasVersion();
  if (tree == treeVersion_ && canvases == canvasVersion_) return;
  Canvas* c = canvas();
  rootCanvas_ = c ? c->rootCanvas() : nullptr;
  treeOrder_.clear();
  const Transform* top = rootCanvas_ ? rootCanvas_->transform() : nullptr;
  for (const Transform* t = transform(); t && t != top; t = t->parent()) treeOrder_.push_back(t->GetSiblingIndex());
  std::reverse(treeOrder_.begin(), treeOrder_.end());
  treeVersion_ = tree;
  canvasVersion_ = canvases;
}

Canvas* Graphic::rootCanvas() const {
  RefreshTreeCache();
  return rootCanvas_;
}

const std::vector<int>& Graphic::treeOrder() const {
  RefreshTreeCache();
  return treeOrder_;
}

bool Graphic::HitBy(const Ray& ray, bool bothWays) const {
  const RectTransform* rt = rectTransform();
  if (!rt) return false;
  // In the rectangle's own space its plane is z = 0; written out by hand, as this runs for
  // every graphic of every pointer event.
  const glm::mat4& m = rt->worldToLocal();
  const glm::vec3& p = ray.origin;
  const glm::vec3& d = ray.direction;
  float ox = m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0];
  float oy = m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1];
  float oz = m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2];
  // A direction has no position, so the matrix's translation column is left out here.
  float dx = m[0][0] * d.x + m[1][0] * d.y + m[2][0] * d.z;
  float dy = m[0][1] * d.x + m[1][1] * d.y + m[2][1] * d.z;
  float dz = m[0][2] * d.x + m[1][2] * d.y + m[2][2] * d.z;
  // A ray parallel to the plane has no single meeting point, and dividing by dz would blow up.
  if (dz > -1e-12f && dz < 1e-12f) return false;
  // With oz = -5 and dz = 2 the plane is met at t = 2.5; a negative t means it lies behind the
  // origin.
  float t = -oz / dz;
  if (!bothWays && t < 0) return false;
  float x = ox + t * dx, y = oy + t * dy;
  Rect r = rt->rect();
  return x >= r.x && x <= r.xMax() && y >= r.y && y <= r.yMax();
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
  // Comparing the rectangle catches a resize even when nobody marked the graphic dirty.
  if (verticesDirty_ || !(r == meshRect_) || MeshStale()) Rebuild();
  return mesh_;
}

void Graphic::Rebuild() {
  const RectTransform* rt = rectTransform();
  meshRect_ = rt ? rt->rect() : Rect{};
  // Cleared before the mesh is filled, so that a change made while filling it still causes another
  // rebuild.
  verticesDirty_ = false;
  mesh_.Clear();
  OnPopulateMesh(mesh_);
  if (!sceneObject()) return;
  // Effects run in component order, each working on what the one before it left.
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
