/*
 * Draws the UI on top of what each camera renders. Draw runs once per projector: it gathers the
 * root canvases that belong to that view, sorts them and hands each to CanvasPass. The pass
 * recurses down the tree with the alpha and clip rectangle inherited so far, and each graphic's
 * mesh is projected to screen vertices on the CPU before going to the device. The canvas lists and
 * the vertex buffer are static and reused, so one draw has to finish before the next begins.
 */
#include "engine/ui/canvas_renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/stable_sort.h"
#include "engine/render/projector.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// Rounds to the nearest step after clamping: 0.5 becomes 127.5 + 0.5 = 128, and anything above 1
// stays at 255.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// No rectangle means unbounded, which is not the same as an empty one. Rectangles that don't
// overlap give size 0 rather than a negative size: spans 0..10 and 20..30 give x0 = 20, x1 = 10,
// width 0.
std::optional<PixelRect> Intersect(const std::optional<PixelRect>& a, const PixelRect& b) {
  if (!a) return b;
  int x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
  int x1 = std::min(a->x + a->w, b.x + b.w), y1 = std::min(a->y + a->h, b.y + b.h);
  return PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// One corner that can't be projected makes the whole rectangle empty, which hides everything under
// the mask. The edges are rounded, not the size, so masks sharing an edge meet without a gap:
// 10.4..20.6 becomes x = 10, w = 11.
PixelRect ScreenBounds(const RectTransform& rt, const Projector& p) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const glm::vec3& c : rt.GetWorldCorners()) {
    float x = 0, y = 0;
    if (!p.Project(c, x, y)) return {0, 0, 0, 0};
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  int ix = static_cast<int>(std::floor(x0 + 0.5f)), iy = static_cast<int>(std::floor(y0 + 0.5f));
  return {ix, iy, static_cast<int>(std::floor(x1 + 0.5f)) - ix, static_cast<int>(std::floor(y1 + 0.5f)) - iy};
}

class CanvasPass {
 public:
  CanvasPass(RenderDevice& d, const Projector& p) : device_(d), projector_(p) {}

  // Alpha and clip are passed by value, so what a group or mask changes reaches its own subtree
  // but not its siblings. An inactive object ends the walk for everything below it.
  void DrawTree(Transform* t, float alpha, std::optional<PixelRect> clip) {
    SceneObject* o = t->sceneObject();
    if (!o || !o->activeInHierarchy()) return;
    for (const auto& c : o->components()) {
      if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->isActiveAndEnabled())
        alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
      else if (auto* m = dynamic_cast<RectMask2D*>(c.get()); m && m->isActiveAndEnabled())
        if (auto* rt = dynamic_cast<RectTransform*>(t)) clip = Intersect(clip, ScreenBounds(*rt, projector_));
    }
    // A second loop, so that a group or mask listed after a graphic on the same object still
    // applies to it.
    for (const auto& c : o->components())
      if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled()) DrawGraphic(*g, alpha, clip);
    for (Transform* child : t->children()) DrawTree(child, alpha, clip);
  }

 private:
  void DrawGraphic(Graphic& g, float alpha, const std::optional<PixelRect>& clip) {
    if (alpha <= 0) return;
    if (clip && (clip->w <= 0 || clip->h <= 0)) return;
    const VertexHelper& mesh = g.mesh();
    if (mesh.indices().empty()) return;
    const glm::mat4 m = g.transform()->localToWorld();
    const glm::vec4 tint = g.tint() * glm::vec4(1.0f, 1.0f, 1.0f, alpha);
    std::vector<DrawVertex>& out = Scratch();
    out.resize(mesh.vertices().size());
    for (size_t i = 0; i < mesh.vertices().size(); ++i) {
      const UIVertex& src = mesh.vertices()[i];
      DrawVertex& v = out[i];
      glm::vec3 w = glm::vec3(m * glm::vec4(src.position, 1.0f));
      // One vertex that can't be projected drops the whole graphic; nothing has been sent to the
      // device yet.
      if (!projector_.Project(w, v.x, v.y)) return;
      v.r = Byte(src.color.r * tint.r);
      v.g = Byte(src.color.g * tint.g);
      v.b = Byte(src.color.b * tint.b);
      v.a = Byte(src.color.a * tint.a);
      v.u = src.uv0.x;
      v.v = 1.0f - src.uv0.y;
    }
    device_.SetClip(clip ? &*clip : nullptr);
    device_.Draw(g.mainTexture(), out.data(), static_cast<int>(out.size()), mesh.indices().data(),
                 static_cast<int>(mesh.indices().size()));
  }

  static std::vector<DrawVertex>& Scratch() {
    static std::vector<DrawVertex> scratch;  // reused by every graphic of every frame
    return scratch;
  }

  RenderDevice& device_;
  const Projector& projector_;
};

void Draw(RenderDevice& device, const Projector& p, const PixelRect* viewport) {
  // Kept with their capacity: a warm frame allocates nothing.
  static std::vector<Canvas*> canvases, scratch;
  canvases.clear();
  for (Canvas* c : UiSystem::Canvases()) {
    if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    const bool overlay = c->renderMode() == RenderMode::ScreenSpaceOverlay ||
                         (c->renderMode() == RenderMode::ScreenSpaceCamera && !c->worldCamera());
    // A pass without a camera takes the overlays, a pass with one takes the canvases assigned to
    // it. A world canvas without a camera matches neither and isn't drawn.
    if (p.camera ? (!overlay && c->worldCamera() == p.camera && p.camera->SeesLayer(c->sceneObject()->layer()))
                 : overlay)
      canvases.push_back(c);
  }
  // Stable, so canvases with equal sorting order keep their order in the UiSystem list.
  StableSort(canvases, scratch, [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
  CanvasPass pass(device, p);
  std::optional<PixelRect> clip;
  if (viewport) clip = *viewport;
  for (Canvas* c : canvases) pass.DrawTree(c->transform(), 1.0f, clip);
}

}  // namespace

void CanvasRenderer::Install() {
  RenderSystem::SetCameraPass(&Draw);
  RenderSystem::Install();
}

}  // namespace engine
