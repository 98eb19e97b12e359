#include "engine/ui/graphic_raycaster.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

struct CanvasHits {
  Canvas* canvas = nullptr;
  const Camera* camera = nullptr;
  Ray ray;
  bool ignoreReversed = true;
  std::vector<Graphic*> hits;
};

// The graphics of one object in component order (rare: most objects have one).
int SlotOf(const Graphic& g) {
  int slot = 0;
  for (const auto& c : g.sceneObject()->components()) {
    if (c.get() == &g) break;
    ++slot;
  }
  return slot;
}

// Whether g lies in front of h: later in the tree (a child in front of its parent, a later
// sibling in front of an earlier one); on one object, the later component.
bool InFront(const Graphic* g, const Graphic* h) {
  const auto& a = g->treeOrder();
  const auto& b = h->treeOrder();
  if (a != b) return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end());
  return SlotOf(*g) > SlotOf(*h);
}

bool FacesCamera(const Graphic& g, const Ray& ray) {
  const glm::mat4& m = g.transform()->localToWorld();
  glm::vec3 forward = glm::cross(glm::vec3(m[0]), glm::vec3(m[1]));
  return glm::dot(forward, ray.direction) > 0.0f;
}

// Canvas groups at and above the transform let raycasts through; remembered per transform
// for one raycast, since the hits of a deep tree share most of their ancestors.
class GroupWalk {
 public:
  bool Blocks(const Transform* t) {
    if (!t) return true;
    for (const auto& [at, result] : memo_)
      if (at == t) return result;
    bool result = Compute(t);
    memo_.emplace_back(t, result);
    return result;
  }

 private:
  bool Compute(const Transform* t) {
    for (const auto& c : t->sceneObject()->components()) {
      auto* g = dynamic_cast<const CanvasGroup*>(c.get());
      if (!g || c->IsDestroyed() || !g->isActiveAndEnabled()) continue;
      if (!g->blocksRaycasts) return false;
      if (g->ignoreParentGroups) return true;
    }
    return Blocks(t->parent());
  }
  std::vector<std::pair<const Transform*, bool>> memo_;
};

void AppendFrontFirst(CanvasHits& c, glm::vec2 point, GroupWalk& groups, std::vector<RaycastResult>& out) {
  std::erase_if(c.hits, [&](Graphic* g) {
    return !groups.Blocks(g->transform()) || (c.ignoreReversed && c.camera && !FacesCamera(*g, c.ray));
  });
  std::sort(c.hits.begin(), c.hits.end(), InFront);
  int depth = static_cast<int>(c.hits.size());
  for (Graphic* g : c.hits) {
    RaycastResult r;
    r.gameObject = g->sceneObject();
    r.graphic = g;
    r.screenPosition = point;
    r.depth = depth--;
    r.worldPosition = g->transform()->position();
    out.push_back(std::move(r));
  }
}

// Where every enabled graphic lies (its world x / y extent) and under which root canvas,
// kept until anything moves or the tree changes. Pointer events over a still panel then scan
// one flat array; only graphics whose extent holds the point are looked at further.
class Snapshot {
 public:
  struct Entry {
    Graphic* graphic;
    Canvas* root;
    float x0, y0, x1, y1;
  };

  const std::vector<Entry>& Current() {
    unsigned long long key[4] = {Transform::hierarchyVersion(), Transform::geometryVersion(), UiSystem::canvasVersion(),
                                 UiSystem::graphicsVersion()};
    if (!valid_ || !std::equal(key, key + 4, key_)) {
      Rebuild();
      std::copy(key, key + 4, key_);
      valid_ = true;
    }
    return entries_;
  }

 private:
  void Rebuild() {
    entries_.clear();
    for (Graphic* g : UiSystem::Graphics()) {
      Entry e{g, g->rootCanvas(), -INFINITY, -INFINITY, INFINITY, INFINITY};
      if (const RectTransform* rt = g->rectTransform()) {
        e.x0 = e.y0 = INFINITY;
        e.x1 = e.y1 = -INFINITY;
        for (const glm::vec3& c : rt->GetWorldCorners()) {
          e.x0 = std::min(e.x0, c.x), e.x1 = std::max(e.x1, c.x);
          e.y0 = std::min(e.y0, c.y), e.y1 = std::max(e.y1, c.y);
        }
      }
      entries_.push_back(e);
    }
  }
  std::vector<Entry> entries_;
  unsigned long long key_[4] = {};
  bool valid_ = false;
};

Snapshot& TheSnapshot() {
  static Snapshot s;
  return s;
}

}  // namespace

std::vector<RaycastResult> GraphicRaycaster::RaycastAll(glm::vec2 point) {
  std::vector<CanvasHits> canvases;
  for (Canvas* c : UiSystem::Canvases()) {
    if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    auto* raycaster = c->sceneObject()->GetComponent<GraphicRaycaster>();
    if (raycaster && !raycaster->isActiveAndEnabled()) continue;
    const Camera* cam = c->eventCamera();
    if (cam && !cam->pixelRect().Contains(point)) continue;
    canvases.push_back({c,
                        cam,
                        RectTransformUtility::ScreenPointToRay(cam, point),
                        raycaster ? raycaster->ignoreReversedGraphics : true,
                        {}});
  }
  if (canvases.empty()) return {};
  // One pass over the graphics. Seen without a camera (overlay), a point outside a
  // graphic's extent cannot hit it; through a camera the exact test runs for every one.
  for (const Snapshot::Entry& e : TheSnapshot().Current()) {
    bool inside = point.x >= e.x0 && point.x <= e.x1 && point.y >= e.y0 && point.y <= e.y1;
    CanvasHits* c = nullptr;
    for (CanvasHits& candidate : canvases)
      if (candidate.canvas == e.root) c = &candidate;
    if (!c || (!inside && !c->camera)) continue;
    Graphic* g = e.graphic;
    if (!g->raycastTarget || !g->isActiveAndEnabled() || !g->HitBy(c->ray, c->camera == nullptr)) continue;
    c->hits.push_back(g);
  }
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const CanvasHits& a, const CanvasHits& b) { return Canvas::DrawsAbove(*a.canvas, *b.canvas); });
  std::vector<RaycastResult> all;
  GroupWalk groups;
  for (CanvasHits& c : canvases) AppendFrontFirst(c, point, groups, all);
  return all;
}

}  // namespace engine
