/*
 * Answers ray queries by a straight pass over the registered colliders. The direction is first
 * scaled to unit length, colliders that are inactive or off the layer mask are skipped, and the
 * exact test is left to the collider itself.
 */
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"

namespace engine::Physics {

namespace {

bool OnMask(const Collider& c, int layerMask) {
  int layer = c.sceneObject()->layer();
  // The range check comes first because shifting by a negative count, or by 32 or more, is
  // undefined. With the mask ~(1 << 2), layer 2 fails and layer 3 passes.
  return layer >= 0 && layer < 32 && (static_cast<unsigned>(layerMask) >> layer & 1u);
}

// A direction of any length is accepted; a zero one hits nothing.
bool Normalised(const Ray& in, Ray& out) {
  float len = glm::length(in.direction);
  if (!(len > 1e-12f) || std::isnan(len)) return false;
  out = {in.origin, in.direction / len};
  return true;
}

}  // namespace

bool Raycast(const Ray& in, RaycastHit& hit, float maxDistance, int layerMask) {
  Ray ray;
  if (!Normalised(in, ray)) return false;
  bool found = false;
  for (Collider* c : Collider::All()) {
    if (!c->isActiveAndEnabled() || !OnMask(*c, layerMask)) continue;
    RaycastHit h;
    // The caller's hit is written only for a nearer collider, so a miss leaves it untouched and
    // the first of two equal distances wins.
    if (c->Raycast(ray, h, maxDistance) && (!found || h.distance < hit.distance)) {
      hit = h;
      found = true;
    }
  }
  return found;
}

bool Raycast(const Ray& ray, float maxDistance, int layerMask) {
  RaycastHit ignored;
  return Raycast(ray, ignored, maxDistance, layerMask);
}

std::vector<RaycastHit> RaycastAll(const Ray& in, float maxDistance, int layerMask) {
  std::vector<RaycastHit> hits;
  Ray ray;
  if (!Normalised(in, ray)) return hits;
  for (Collider* c : Collider::All()) {
    if (!c->isActiveAndEnabled() || !OnMask(*c, layerMask)) continue;
    RaycastHit h;
    if (c->Raycast(ray, h, maxDistance)) hits.push_back(h);
  }
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

}  // namespace engine::Physics
