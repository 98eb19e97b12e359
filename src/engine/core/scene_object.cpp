/*
 * Holds the layer name table and the component side of a scene object: attaching, lookup,
 * messages, activation and swapping the transform. An object has its own active flag and a derived
 * one that also depends on its parents; changes to the derived flag run down the tree and create,
 * activate or deactivate components on the way. Hooks called here may change the object, so state
 * is tested again after them. The transform is always the first component.
 */
#include "engine/core/scene_object.h"

#include <fmt/format.h>

#include <utility>

#include "engine/core/engine.h"

namespace engine {

namespace Layers {
namespace {
using Table = std::vector<std::pair<std::string, int>>;
const Table& BuiltIn() {
  static const Table t{{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2},
                       {"Water", 4},   {"UI", UI},           {"drop", Drop}};
  return t;
}
// The one changeable layer table, shared by the whole process and replaced as a whole by
// SetDeclared.
Table& Declared() {
  static Table t;
  return t;
}
const std::pair<std::string, int>* FindName(const Table& t, std::string_view name) {
  for (const auto& e : t)
    if (e.first == name) return &e;
  return nullptr;
}
const std::pair<std::string, int>* FindNumber(const Table& t, int layer) {
  for (const auto& e : t)
    if (e.second == layer) return &e;
  return nullptr;
}
}  // namespace

// Gives -1 for an unknown name. Built-in layers are searched first, though CheckDeclared keeps the
// two tables from overlapping.
int NameToLayer(std::string_view name) {
  if (const auto* e = FindName(BuiltIn(), name)) return e->second;
  if (const auto* e = FindName(Declared(), name)) return e->second;
  return -1;
}

std::string LayerToName(int layer) {
  if (const auto* e = FindNumber(BuiltIn(), layer)) return e->first;
  if (const auto* e = FindNumber(Declared(), layer)) return e->first;
  return "";
}

// Returns the first problem found, or an empty string when the list is good. Changes nothing, so
// it can be used to test a list beforehand.
std::string CheckDeclared(const std::vector<std::pair<std::string, int>>& layers) {
  Table seen;
  for (const auto& [name, layer] : layers) {
    if (name.empty()) return "a layer needs a name";
    if (layer < 0 || layer >= kCount) return fmt::format("layer '{}': {} is not a layer number (0 to 31)", name, layer);
    // Each entry is compared with the built-in layers and with the entries before it. {"Water", 9}
    // fails on the name: "layer 'Water' is already layer 4". The cast gives both list elements the
    // same pointer type.
    for (const Table* t : {&BuiltIn(), static_cast<const Table*>(&seen)}) {
      if (const auto* e = FindName(*t, name)) return fmt::format("layer '{}' is already layer {}", name, e->second);
      if (const auto* e = FindNumber(*t, layer))
        return fmt::format("layer '{}': number {} is already the layer '{}'", name, layer, e->first);
    }
    seen.emplace_back(name, layer);
  }
  return {};
}

// All or nothing: a bad list leaves the current table as it was. A good one replaces it, so layers
// left out are gone.
bool SetDeclared(const std::vector<std::pair<std::string, int>>& layers, std::string* why) {
  std::string error = CheckDeclared(layers);
  if (!error.empty()) {
    if (why) *why = std::move(error);
    return false;
  }
  Declared() = layers;
  return true;
}
}  // namespace Layers

SceneObject::SceneObject(Scene& scene, std::string name, std::unique_ptr<Transform> transform)
    : Object(std::move(name)), scene_(&scene) {
  // Take the raw pointer before the move below empties transform. It must be the first entry in
  // components_, because ReplaceTransform swaps slot 0.
  transform_ = transform.get();
  transform_->owner_ = this;
  components_.push_back(std::move(transform));
  // The transform joins the engine's list in Scene::Create once the object is in place.
}

SceneObject::~SceneObject() = default;

void SceneObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->owner_ = this;
  components_.push_back(std::move(component));
  Engine& e = scene_->engine();
  e.Register(c);
  // On an inactive object OnCreate is put off until the first activation.
  if (!activeInHierarchy_) return;
  // Set before the hook, so that an activation change made inside OnCreate does not create the
  // component twice.
  c->created_ = true;
  c->OnCreate();
  // OnCreate may have disabled or destroyed the component or deactivated the object, so everything
  // is tested afresh.
  if (c->enabled_ && !c->IsDestroyed() && !c->destroying_ && activeInHierarchy_) e.Activate(c);
}

// Compares the exact type name, so asking for a base type does not find a derived one.
Component* SceneObject::GetComponent(std::string_view typeName) const {
  for (auto& c : components_)
    if (!c->IsDestroyed() && c->TypeName() == typeName) return c.get();
  return nullptr;
}

// Returns how many components reported the message as handled. One destroyed by an earlier
// receiver is skipped, and one added meanwhile does not get it.
int SceneObject::SendMessage(std::string_view method, const MessageArg& arg) {
  int handled = 0;
  // A receiver may add or remove components: walk a snapshot of weak handles.
  std::vector<Ref<Component>> receivers;
  receivers.reserve(components_.size());
  for (auto& c : components_)
    if (!c->IsDestroyed()) receivers.emplace_back(c.get());
  for (auto& r : receivers)
    if (Component* c = r.Get(); c && c->OnMessage(method, arg)) ++handled;
  return handled;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Transform* p = transform_->parent();
  // Under an inactive parent only activeSelf_ changes; the derived flag stays false and takes
  // effect when the parent is activated.
  UpdateActiveInHierarchy(p ? p->sceneObject()->activeInHierarchy() : true);
}

void SceneObject::UpdateActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_;
  // An unchanged flag ends the descent, as nothing below depends on anything else from above.
  if (now == activeInHierarchy_ || IsDestroyed()) return;
  activeInHierarchy_ = now;
  Engine& e = scene_->engine();
  // Index loop: hooks may add components to this object.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->IsDestroyed() || c->destroying_) continue;
    if (now) {
      if (!c->created_) {
        c->created_ = true;
        c->OnCreate();
      }
      // Tested again because OnCreate may have disabled the component, made it live or deactivated
      // the object.
      if (c->enabled_ && !c->live_ && activeInHierarchy_) e.Activate(c);
    } else {
      if (c->live_) e.Deactivate(c);
      // Done even for components that are not live. Stopped routines are not restarted by a later
      // activation.
      e.routines().StopAll(c);
    }
  }
  // A copy, since hooks may change the child list during the walk.
  auto children = transform_->children();
  // Passes the member and not now, because a hook above may have switched this object again.
  for (Transform* child : children) child->sceneObject()->UpdateActiveInHierarchy(activeInHierarchy_);
}

// Swaps in another transform while keeping the local position, rotation and scale, the parent and
// the children. The new one joins the end of the parent's child list.
void SceneObject::ReplaceTransform(std::unique_ptr<Transform> t) {
  Transform* old = transform_;
  Transform* parent = old->parent();
  // Copied before the links are changed, because the old transform's list is cleared below.
  auto kids = old->children();
  t->localPosition_ = old->localPosition_;
  t->localRotation_ = old->localRotation_;
  t->localScale_ = old->localScale_;
  old->DetachFromParent();
  transform_ = t.get();
  t->owner_ = this;
  if (parent) {
    t->parent_ = parent;
    parent->children_.push_back(t.get());
  }
  ++Transform::hierarchyVersion_;
  for (Transform* k : kids) {
    k->parent_ = t.get();
    k->InvalidateWorld();
  }
  t->children_ = kids;
  old->children_.clear();
  scene_->engine().Unregister(old);
  // Weak handles to the old transform test false from here, while Bury takes over its memory. Slot
  // 0 is refilled right after, so the transform stays first.
  old->MarkDestroyed();
  scene_->engine().Bury(std::move(components_[0]));
  components_[0] = std::move(t);
  scene_->engine().Register(transform_);
}

}  // namespace engine
