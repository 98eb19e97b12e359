/*
 * Keeps the list of enabled colliders and works out where a ray enters a box or a sphere. Enabling
 * a collider lists it and makes sure mouse events are installed; disabling takes it out of both.
 * The Raycast methods write to the hit only when they return true.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/mouse_events.h"

namespace engine {

namespace {

std::vector<Collider*>& Registry() {
  static std::vector<Collider*> list;
  return list;
}

}  // namespace

SceneObject* RaycastHit::sceneObject() const {
  Collider* c = collider.Get();
  return c ? c->sceneObject() : nullptr;
}

Transform* RaycastHit::transform() const {
  Collider* c = collider.Get();
  return c ? c->transform() : nullptr;
}

const std::vector<Collider*>& Collider::All() { return Registry(); }

void Collider::OnEnable() {
  Registry().push_back(this);
  MouseEvents::Install();
}

void Collider::OnDisable() {
  // The list must shrink first: Forget checks whether it is empty to decide if the mouse hook can
  // go.
  std::erase(Registry(), this);
  MouseEvents::Forget(this);
}

bool BoxCollider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  // In the box's own space the box is axis-aligned; the slab test runs there and the entry
  // point goes back to world space (scale and rotation included).
  const glm::mat4& toLocal = transform()->worldToLocal();
  glm::vec3 o(toLocal * glm::vec4(ray.origin, 1.0f));
  // The direction is not normalized again, so a parameter found here marks the same point on the
  // world ray.
  glm::vec3 d(toLocal * glm::vec4(ray.direction, 0.0f));
  glm::vec3 half = glm::abs(size) * 0.5f;
  glm::vec3 lo = center - half, hi = center + half;
  float tNear = -INFINITY, tFar = INFINITY;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to these two faces never crosses them, so it misses unless it starts between
    // them.
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < lo[i] || o[i] > hi[i]) return false;
      continue;
    }
    float t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    // The last face pair entered gives the entry point and the normal. A unit box at the origin
    // hit from z = -5 along +z has t from 4.5 to 5.5, so it is entered at z = -0.5.
    if (t1 > tNear) {
      tNear = t1;
      axis = i;
    }
    tFar = std::min(tFar, t2);
    if (tNear > tFar) return false;
  }
  if (axis < 0 || tNear < 0.0f) return false;  // behind, or the ray starts inside
  glm::vec3 localPoint = o + d * tNear;
  glm::vec3 point = transform()->TransformPoint(localPoint);
  float distance = glm::length(point - ray.origin);
  if (distance > maxDistance) return false;
  glm::vec3 localNormal(0.0f);
  localNormal[axis] = d[axis] > 0 ? -1.0f : 1.0f;
  // Normals need the inverse transpose of local-to-world; toLocal is already the inverse.
  glm::mat3 normalMatrix = glm::transpose(glm::mat3(toLocal));
  hit.collider = const_cast<BoxCollider*>(this);
  hit.point = point;
  hit.normal = glm::normalize(normalMatrix * localNormal);
  hit.distance = distance;
  return true;
}

bool SphereCollider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  glm::vec3 c = transform()->TransformPoint(center);
  glm::vec3 s = glm::abs(transform()->lossyScale());
  float r = radius * std::max({s.x, s.y, s.z});
  glm::vec3 oc = ray.origin - c;
  float b = glm::dot(oc, ray.direction);
  // With a unit direction, an origin 5 in front of the centre and r = 0.5, b = -5, cc = 24.75 and
  // disc = 0.25, so t = 4.5.
  float cc = glm::dot(oc, oc) - r * r;
  if (cc <= 0.0f) return false;  // starts inside
  float disc = b * b - cc;
  if (disc < 0.0f) return false;
  float t = -b - std::sqrt(disc);
  if (t < 0.0f || t > maxDistance) return false;
  hit.collider = const_cast<SphereCollider*>(this);
  hit.point = ray.GetPoint(t);
  hit.normal = r > 0 ? (hit.point - c) / r : glm::vec3(0.0f);
  hit.distance = t;
  return true;
}

}  // namespace engine
