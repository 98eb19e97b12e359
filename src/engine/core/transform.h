#pragma once
// Position, rotation and scale of a scene object, and its place in the hierarchy.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class Transform : public Component {
 public:
  COVE_TYPE_NAME(Transform)

  Transform* parent() const { return parent_; }
  // Keeps the world position, rotation and scale when worldPositionStays (like a re-parent
  // in an editor), else keeps the local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  // Child by relative path "a/b/c" (names of direct children at each step).
  Transform* Find(std::string_view path) const;
  Transform* root();

  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

  const glm::vec3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    MovedLocally();
  }
  const glm::quat& localRotation() const { return localRotation_; }
  void SetLocalRotation(const glm::quat& r) {
    localRotation_ = r;
    MovedLocally();
  }
  const glm::vec3& localScale() const { return localScale_; }
  void SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    MovedLocally();
  }
  glm::vec3 localEulerAngles() const;  // degrees
  void SetLocalEulerAngles(const glm::vec3& degrees);

  // Kept until this transform or one above it changes (the UI asks for them per event).
  const glm::mat4& localToWorld() const;
  const glm::mat4& worldToLocal() const;
  glm::vec3 position() const;
  void SetPosition(const glm::vec3& world);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& world);
  glm::vec3 lossyScale() const;
  glm::vec3 eulerAngles() const;
  void SetEulerAngles(const glm::vec3& degrees) { SetRotation(glm::quat(glm::radians(degrees))); }

  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  void Translate(const glm::vec3& delta) { SetPosition(position() + delta); }
  void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0, 1, 0});

  bool IsChildOf(const Transform* other) const;

  // Changes whenever any transform changes its parent or place among its siblings, so caches of what lies above an
  // object (its canvas) know when to look again.
  static unsigned long long hierarchyVersion() { return hierarchyVersion_; }
  // Changes whenever any transform moves, turns, scales or (for a rectangle) resizes.
  static unsigned long long geometryVersion() { return geometryVersion_; }

 protected:
  // Subclasses (rectangle transforms) mark their layout dirty here.
  virtual void OnChanged() {}
  virtual void OnParentChanged() {}
  static void NoteGeometryChanged() { ++geometryVersion_; }

 private:
  friend class SceneObject;
  friend class Scene;
  friend class Engine;
  void DetachFromParent();
  void MovedLocally() {
    NoteGeometryChanged();
    InvalidateWorld();
    OnChanged();
  }
  // Drops the cached matrices here and below. A valid cache implies valid caches all the way
  // up, so the walk stops at a transform that is already invalid.
  void InvalidateWorld();

  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  mutable glm::mat4 world_{1.0f};
  mutable glm::mat4 worldInverse_{1.0f};
  static inline unsigned long long hierarchyVersion_ = 0;
  static inline unsigned long long geometryVersion_ = 0;
  mutable bool worldValid_ = false;
  mutable bool inverseValid_ = false;
};

// A template gives the local values under short names; scripts read and set the local and the
// world values under their full names.
template <class D>
void Describe(D& d, Of<Transform>) {
  d.template Base<Component>("Component")
      .TemplateOnly()
      .template Property<&Transform::localPosition, &Transform::SetLocalPosition>("position")
      .TemplateOnly()
      .template Property<&Transform::localEulerAngles, &Transform::SetLocalEulerAngles>("rotation")
      .TemplateOnly()
      .template Property<&Transform::localScale, &Transform::SetLocalScale>("scale")
      .ScriptOnly()
      .template Property<&Transform::localPosition, &Transform::SetLocalPosition>("localPosition")
      .ScriptOnly()
      .template Property<&Transform::position, &Transform::SetPosition>("position")
      .ScriptOnly()
      .template Property<&Transform::localScale, &Transform::SetLocalScale>("localScale")
      .ScriptOnly()
      .template Property<&Transform::localRotation, &Transform::SetLocalRotation>("localRotation")
      .ScriptOnly()
      .template Property<&Transform::rotation, &Transform::SetRotation>("rotation")
      .ScriptOnly()
      .template Property<&Transform::localEulerAngles, &Transform::SetLocalEulerAngles>("localEulerAngles")
      .template Property<&Transform::childCount>("childCount")
      .template Method<&Transform::GetChild>("GetChild")
      .template Method<&Transform::Find>("Find")
      .template Method<&Transform::Translate>("Translate")
      .template Method<&Transform::GetSiblingIndex>("GetSiblingIndex")
      .template Method<&Transform::SetSiblingIndex>("SetSiblingIndex")
      .template Method<&Transform::SetAsFirstSibling>("SetAsFirstSibling")
      .template Method<&Transform::SetAsLastSibling>("SetAsLastSibling");
}

}  // namespace engine
