/*
 * Keeps local position, rotation and scale as the stored truth and works out world values by going
 * up through the parents. The two world matrices are built when asked for and kept until
 * InvalidateWorld drops them here and below. World setters convert into the parent's space and
 * store a local value. Changes of parent or sibling order also raise a counter shared by all
 * transforms.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/scene.h"

namespace engine {

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

// Takes the first child with a matching name at each step and never goes back to try a second one
// of that name. An empty path gives null, not this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty() && at) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : at->children_)
      if (c->sceneObject()->GetName() == part) {
        next = c;
        break;
      }
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(at == this ? nullptr : at);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  std::erase(parent_->children_, this);
  parent_ = nullptr;
  ++hierarchyVersion_;
  InvalidateWorld();
}

void Transform::InvalidateWorld() {
  NoteGeometryChanged();
  // The version is raised before this early return, so a move still counts when the matrices were
  // already dropped.
  if (!worldValid_ && !inverseValid_) return;
  worldValid_ = inverseValid_ = false;
  for (Transform* c : children_) c->InvalidateWorld();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  // Refusing itself and its own descendants keeps the hierarchy free of loops, which root() and
  // the other upward walks would never leave.
  if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
  // Read before detaching, because these values depend on the old parent.
  glm::vec3 worldPos = position();
  glm::quat worldRot = rotation();
  glm::vec3 worldScale = lossyScale();
  DetachFromParent();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  ++hierarchyVersion_;
  // Needed although DetachFromParent invalidates too: that returns early for a root, whose old
  // matrix would lack the new parent.
  InvalidateWorld();
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    // World scale 6 under a parent scale of 2 gives local 3. An axis where the parent has 0 gets 0
    // instead of a division by zero.
    glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
    localScale_ = glm::vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                            ps.z != 0 ? worldScale.z / ps.z : 0);
    InvalidateWorld();
  }
  if (SceneObject* o = sceneObject())
    o->UpdateActiveInHierarchy(parent_ ? parent_->sceneObject()->activeInHierarchy() : true);
  OnParentChanged();
  OnChanged();
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    auto roots = sceneObject()->scene().Roots();
    auto it = std::find(roots.begin(), roots.end(), sceneObject());
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
  }
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  std::erase(sib, this);
  // The index counts places after the removal: moving a to 2 in a, b, c leaves b, c and then gives
  // b, c, a.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
  ++hierarchyVersion_;
  parent_->OnChanged();
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

glm::vec3 Transform::localEulerAngles() const { return glm::degrees(glm::eulerAngles(localRotation_)); }
void Transform::SetLocalEulerAngles(const glm::vec3& d) { SetLocalRotation(glm::quat(glm::radians(d))); }

const glm::mat4& Transform::localToWorld() const {
  if (!worldValid_) {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::toMat4(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
    // The recursion validates the parents first, which InvalidateWorld relies on when it stops
    // early.
    world_ = parent_ ? parent_->localToWorld() * local : local;
    worldValid_ = true;
  }
  return world_;
}

const glm::mat4& Transform::worldToLocal() const {
  if (!inverseValid_ || !worldValid_) {
    worldInverse_ = glm::inverse(localToWorld());
    inverseValid_ = true;
  }
  return worldInverse_;
}

glm::vec3 Transform::position() const {
  return parent_ ? glm::vec3(parent_->localToWorld() * glm::vec4(localPosition_, 1.0f)) : localPosition_;
}

void Transform::SetPosition(const glm::vec3& world) {
  localPosition_ = parent_ ? glm::vec3(parent_->worldToLocal() * glm::vec4(world, 1.0f)) : world;
  MovedLocally();
}

glm::quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::SetRotation(const glm::quat& world) {
  localRotation_ = parent_ ? glm::inverse(parent_->rotation()) * world : world;
  MovedLocally();
}

// Multiplies axis by axis and ignores rotation, so under a turned parent with uneven scale it only
// approximates the matrix.
glm::vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }
glm::vec3 Transform::eulerAngles() const { return glm::degrees(glm::eulerAngles(rotation())); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const { return glm::vec3(localToWorld() * glm::vec4(p, 1)); }
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(worldToLocal() * glm::vec4(p, 1));
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  glm::vec3 dir = target - position();
  // A target at this position gives no direction, and normalizing it would divide by zero.
  if (glm::length(dir) < 1e-6f) return;
  SetRotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}

// Starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

}  // namespace engine
