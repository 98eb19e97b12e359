/*
 * Creates scene objects, looks them up and clears them on a scene load. Create stores the object,
 * registers its transform, links it to the parent and only then runs the creation hook, so the
 * hook sees an object already in place. Lookups walk objects_ in creation order, skipping null
 * slots and destroyed objects, which can stay in the list for a while.
 */
#include "engine/core/scene.h"

#include "engine/core/engine.h"

namespace engine {

Scene::~Scene() = default;

SceneObject* Scene::Create(std::string name, Transform* parent) {
  return Create(std::move(name), std::make_unique<Transform>(), parent);
}

SceneObject* Scene::Create(std::string name, std::unique_ptr<Transform> transform, Transform* parent) {
  auto obj = std::make_unique<SceneObject>(*this, std::move(name), std::move(transform));
  SceneObject* raw = obj.get();
  objects_.push_back(std::move(obj));
  Transform* t = raw->transform();
  // Registration waits until objects_ owns the object; the SceneObject constructor leaves it to
  // this point.
  engine_->Register(t);
  if (parent) {
    t->parent_ = parent;
    parent->children_.push_back(t);
    // A child of an inactive parent starts inactive in the hierarchy. Its OnCreate is then put off
    // until UpdateActiveInHierarchy first activates it.
    raw->activeInHierarchy_ = parent->sceneObject()->activeInHierarchy();
  }
  if (raw->activeInHierarchy_) {
    t->created_ = true;
    t->OnCreate();
    engine_->Activate(t);
  }
  return raw;
}

// A plain name matches at any depth, while "/a" matches only a root. With "a/b/c", root "a" is
// found here and its transform looks up "b/c".
SceneObject* Scene::Find(std::string_view nameOrPath) const {
  std::string_view path = nameOrPath;
  bool rooted = !path.empty() && path.front() == '/';
  if (rooted) path.remove_prefix(1);
  size_t slash = path.find('/');
  if (slash == std::string_view::npos) {
    for (auto& o : objects_)
      if (o && !o->IsDestroyed() && o->activeInHierarchy() && o->GetName() == path &&
          (!rooted || !o->transform()->parent()))
        return o.get();
    return nullptr;
  }
  std::string_view first = path.substr(0, slash), rest = path.substr(slash + 1);
  for (auto& o : objects_) {
    // Roots may share a name, so a root without the rest of the path does not end the search.
    if (!o || o->IsDestroyed() || o->GetName() != first || o->transform()->parent()) continue;
    // Only the object found must be active.
    if (Transform* t = o->transform()->Find(rest); t && t->sceneObject()->activeInHierarchy()) return t->sceneObject();
  }
  return nullptr;
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o && !o->IsDestroyed() && o->activeInHierarchy() && o->tag() == tag) return o.get();
  return nullptr;
}

std::vector<SceneObject*> Scene::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (o && !o->IsDestroyed() && o->activeInHierarchy() && o->tag() == tag) out.push_back(o.get());
  return out;
}

// Returns the first match in creation order, and within an object the first component whose type
// name is equal.
Component* Scene::FindComponent(std::string_view typeName, bool includeInactive) const {
  for (auto& o : objects_)
    if (o && !o->IsDestroyed() && (includeInactive || o->activeInHierarchy()))
      if (Component* c = o->GetComponent(typeName)) return c;
  return nullptr;
}

std::vector<SceneObject*> Scene::Roots() const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (o && !o->IsDestroyed() && !o->transform()->parent()) out.push_back(o.get());
  return out;
}

void Scene::DontDestroyOnLoad(SceneObject* object) {
  // A null object is ignored.
  if (!object) return;
  // Keeping an object alive keeps its whole tree, so mark the root.
  object->transform()->root()->sceneObject()->keepAlive_ = true;
}

void Scene::Load(std::string name) {
  // Roots() returns a separate list, so destroying objects does not disturb this loop. Children
  // need no check of their own, since the mark is kept on the root.
  for (SceneObject* root : Roots())
    if (!root->keepAlive_) engine_->DestroyObjectNow(root);
  name_ = std::move(name);
}

// Can be less than the size of objects_, which may still hold null slots and destroyed objects.
size_t Scene::ObjectCount() const {
  size_t n = 0;
  for (auto& o : objects_)
    if (o && !o->IsDestroyed()) ++n;
  return n;
}

}  // namespace engine
