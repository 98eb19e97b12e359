#pragma once
// Colliders: shapes the physics raycasts hit. A collider sits on its object's layer and
// follows its transform (position, rotation and scale). A ray that starts inside a collider
// does not hit it.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/render/camera.h"

namespace engine {

class Collider;

struct RaycastHit {
  Ref<Collider> collider;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
  SceneObject* sceneObject() const;
  Transform* transform() const;
};

class Collider : public Component {
 public:
  COVE_TYPE_NAME(Collider)

  glm::vec3 center{0.0f};  // in the object's local space
  bool isTrigger = false;

  // The nearest point where the ray enters the shape, within maxDistance.
  virtual bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const = 0;

  // Enabled colliders on active objects.
  static const std::vector<Collider*>& All();

  void OnEnable() override;
  void OnDisable() override;
};

class BoxCollider : public Collider {
 public:
  COVE_TYPE_NAME(BoxCollider)
  glm::vec3 size{1.0f};
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const override;
};

class SphereCollider : public Collider {
 public:
  COVE_TYPE_NAME(SphereCollider)
  float radius = 0.5f;  // scaled by the largest axis of the object's scale
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const override;
};

template <class D>
void Describe(D& d, Of<Collider>) {
  d.template Base<Component>("Component")
      .template Field<&Collider::center>("center")
      .template Field<&Collider::isTrigger>("isTrigger");
}

template <class D>
void Describe(D& d, Of<BoxCollider>) {
  d.template Base<Collider>("Collider").template Field<&BoxCollider::size>("size");
}

template <class D>
void Describe(D& d, Of<SphereCollider>) {
  d.template Base<Collider>("Collider").template Field<&SphereCollider::radius>("radius");
}

}  // namespace engine
