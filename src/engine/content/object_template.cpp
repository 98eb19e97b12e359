/*
 * Builds scene objects from JSON templates and copies live object trees. Parsing checks the whole
 * tree against the component registry first, and building then reads names, tags and types without
 * testing them again. Both ways create each object inactive, fill in its fields, and settle
 * references between the tree's objects only once all of them exist: by queued links for
 * templates, by remapping for copies. The root gets its active state last, after its references
 * are in place.
 */
#include "engine/content/object_template.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/io/json_text.h"

namespace engine {

using nlohmann::json;

namespace {

// CheckNode and Build call themselves once per level, so this also bounds their stack use. The
// root is depth 0, so depth 64 passes and 65 is refused.
constexpr int kMaxDepth = 64;
// Objects in one template: a panel has tens, a scene hundreds; each costs a few kilobytes and
// its share of every frame, so a template of 100 000 children would take 440 MB and 80 ms a
// frame before anyone saw why.
constexpr size_t kMaxObjects = 10000;

// Templates of the package's built-in folder resolve nothing.
class NoAssets : public AssetResolver {
 public:
  std::shared_ptr<Object> Resolve(std::string_view, const json&) const override { return nullptr; }
};

// Only the field names are checked here. Whether a value suits its field shows when it is loaded,
// and a misfit is then logged without stopping the build.
std::string CheckFields(const json& comp, const ComponentType& type, const std::string& where) {
  for (auto it = comp.begin(); it != comp.end(); ++it) {
    if (it.key() == "type") continue;
    if (!type.FindField(it.key()))
      return fmt::format("{}: component type '{}' has no field '{}'", where, type.name, it.key());
  }
  return {};
}

// Returns the first problem found, led by the path of its node, or an empty string. Build depends
// on these checks: it reads strings and numbers directly, so a check dropped here must be made
// there.
std::string CheckNode(const json& node, const std::string& path, int depth, size_t& objects) {
  if (depth > kMaxDepth) return fmt::format("{}: nested deeper than {} levels", path, kMaxDepth);
  // The counter is shared by the whole recursion, so the limit is on the tree's total and not on
  // one list of children. It is raised before the test: object 10000 passes, 10001 fails.
  if (++objects > kMaxObjects) return fmt::format("{}: the template holds more than {} objects", path, kMaxObjects);
  if (!node.is_object()) return fmt::format("{}: an object is expected", path);
  if (auto it = node.find("name"); it != node.end() && !it->is_string()) return path + ": 'name' must be a string";
  if (auto it = node.find("tag"); it != node.end() && !it->is_string()) return path + ": 'tag' must be a string";
  if (auto it = node.find("active"); it != node.end() && !it->is_boolean())
    return path + ": 'active' must be true or false";
  if (auto it = node.find("layer"); it != node.end()) {
    if (it->is_string()) {
      if (Layers::NameToLayer(it->get<std::string>()) < 0)
        return fmt::format("{}: unknown layer '{}'", path, it->get<std::string>());
    } else if (!it->is_number_integer()) {
      return path + ": 'layer' must be a layer name or number";
    }
  }
  // Types are looked up as registered at this moment, so a component type must be registered
  // before a template that uses it is parsed.
  auto& registry = ComponentRegistry::Get();
  if (auto it = node.find("transform"); it != node.end()) {
    if (!it->is_object()) return path + ": 'transform' must be an object";
    std::string typeName = "Transform";
    if (auto t = it->find("type"); t != it->end()) {
      if (!t->is_string()) return path + ": transform 'type' must be a string";
      typeName = t->get<std::string>();
    }
    const ComponentType* type = registry.Find(typeName);
    if (!type) return fmt::format("{}: unknown component type '{}'", path, typeName);
    // MakeTransform casts what the type creates to Transform without a test, so no other type may
    // get through.
    if (!type->isTransform) return fmt::format("{}: '{}' is not a transform type", path, typeName);
    if (auto e = CheckFields(*it, *type, path + "/transform"); !e.empty()) return e;
  }
  if (auto it = node.find("components"); it != node.end()) {
    if (!it->is_array()) return path + ": 'components' must be an array";
    for (size_t i = 0; i < it->size(); ++i) {
      const json& comp = (*it)[i];
      std::string where = fmt::format("{}/components[{}]", path, i);
      if (!comp.is_object()) return where + ": an object is expected";
      auto t = comp.find("type");
      if (t == comp.end() || !t->is_string()) return where + ": 'type' (a string) is missing";
      const ComponentType* type = registry.Find(t->get<std::string>());
      if (!type) return fmt::format("{}: unknown component type '{}'", where, t->get<std::string>());
      if (type->isTransform) return fmt::format("{}: '{}' belongs in 'transform'", where, type->name);
      if (!type->create) return fmt::format("{}: component type '{}' cannot be created", where, type->name);
      if (auto e = CheckFields(comp, *type, where); !e.empty()) return e;
    }
  }
  if (auto it = node.find("children"); it != node.end()) {
    if (!it->is_array()) return path + ": 'children' must be an array";
    for (size_t i = 0; i < it->size(); ++i) {
      const json& child = (*it)[i];
      // The child has not been checked yet, so its name is used only if it really is a string.
      // Otherwise its position stands in: the second unnamed child of "panel" is reported as
      // "panel/[1]".
      std::string childName = child.is_object() && child.contains("name") && child["name"].is_string()
                                  ? child["name"].get<std::string>()
                                  : fmt::format("[{}]", i);
      if (auto e = CheckNode(child, path + "/" + childName, depth + 1, objects); !e.empty()) return e;
    }
  }
  return {};
}

void ReportBadValue(const std::string& where, const ComponentType& type, const std::string& key, const json& v) {
  Log::Errorf("{}: field '{}' of {} does not take the value {}", where, key, type.name, v.dump());
}

// References to objects of the tree wait until the whole tree is there.
struct PendingLink {
  Ref<Component> component;
  const ComponentType* type;
  const ComponentField* field;
  // Points into the template's JSON, so a link must be used while that tree is alive. Instantiate
  // collects and links within one call, holding the template throughout.
  const json* value;
  std::string where;
};

// Sets the plain fields at once and queues those that refer to objects of the tree. nlohmann::json
// keeps object keys sorted, so fields load in alphabetical order and not as the text lists them; a
// field's loader must not count on another field having been written before it.
void LoadFields(Component& c, const ComponentType& type, const json& values, const AssetResolver& resolver,
                const std::string& where, std::vector<PendingLink>& links) {
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (it.key() == "type") continue;
    const ComponentField* f = type.FindField(it.key());
    if (!f) continue;  // checked when the template was read
    if (f->link)
      links.push_back({&c, &type, f, &*it, where});
    else if (!f->load(c, *it, resolver))
      ReportBadValue(where, type, it.key(), *it);
  }
}

void Link(SceneObject* root, const std::vector<PendingLink>& links) {
  // Paths start at the template's root, whichever object holds the reference, and an empty path is
  // the root itself. A path that leads nowhere gives null, and the field's own link function
  // decides whether that is acceptable.
  ObjectLookup find = [root](std::string_view path) -> SceneObject* {
    if (path.empty()) return root;
    Transform* t = root->transform()->Find(path);
    return t ? t->sceneObject() : nullptr;
  };
  for (const PendingLink& l : links)
    if (Component* c = l.component.Get(); c && !l.field->link(*c, *l.value, find))
      ReportBadValue(l.where, *l.type, l.field->name, *l.value);
}

// The registered transform type (a rectangle transform for UI), else a plain transform.
std::unique_ptr<Transform> MakeTransform(const ComponentType* type) {
  if (!type || !type->create) return std::make_unique<Transform>();
  // Ownership moves from the created component's pointer to the new one. The cast is unchecked, so
  // the caller must pass a transform type.
  return std::unique_ptr<Transform>(static_cast<Transform*>(type->create().release()));
}

// What a build collects beside the objects: references to link once the tree is there, and
// the notes of values the components will not use as given.
struct BuildNotes {
  std::vector<PendingLink> links;
  std::vector<std::string> unusable;
};

// Makes the object for one node and, depth first, those below it. The object is returned still
// inactive; the caller sets its active state, which for the root must wait until the links are
// made.
SceneObject* Build(Scene& scene, const json& node, Transform* parent, const std::string& defaultName,
                   const AssetResolver& resolver, const std::string& where, BuildNotes& notes) {
  auto& registry = ComponentRegistry::Get();
  std::string name = node.value("name", defaultName);
  const json* transformJson = nullptr;
  // Used when the node has no "transform", or one without a "type".
  const ComponentType* transformType = registry.Find("Transform");
  if (auto it = node.find("transform"); it != node.end()) {
    transformJson = &*it;
    if (auto t = it->find("type"); t != it->end()) transformType = registry.Find(t->get<std::string>());
  }
  std::unique_ptr<Transform> transform = MakeTransform(transformType);
  SceneObject* obj = scene.Create(name, std::move(transform), parent);
  // Inactive while building, so no component runs a hook before its fields are in.
  obj->SetActive(false);
  if (auto it = node.find("tag"); it != node.end()) obj->SetTag(it->get<std::string>());
  if (auto it = node.find("layer"); it != node.end())
    obj->SetLayer(it->is_string() ? Layers::NameToLayer(it->get<std::string>()) : it->get<int>());
  const std::string here = where + "/" + name;
  if (transformJson && transformType)
    LoadFields(*obj->transform(), *transformType, *transformJson, resolver, here, notes.links);
  if (auto it = node.find("components"); it != node.end()) {
    for (const json& comp : *it) {
      const ComponentType* type = registry.Find(comp["type"].get<std::string>());
      if (!type || !type->create) continue;
      Component* c = obj->AddComponent(type->create());
      LoadFields(*c, *type, comp, resolver, here, notes.links);
      std::vector<std::string> unusable;
      // Asked once the plain fields are in. References to objects of the tree are still unset at
      // this point, so a component cannot judge those here.
      c->NoteUnusableValues(unusable);
      for (std::string& n : unusable) notes.unusable.push_back(here + ": " + n);
    }
  }
  if (auto it = node.find("children"); it != node.end()) {
    for (const json& child : *it) {
      SceneObject* built = Build(scene, child, obj->transform(), "GameObject", resolver, here, notes);
      // The child's whole subtree is built by now, while the parent above it is still inactive.
      built->SetActive(child.value("active", true));
    }
  }
  return obj;
}

using CopyPairs = std::vector<std::pair<const SceneObject*, SceneObject*>>;

// Copies one object and its subtree, noting each source with its copy in `pairs` for Remap. The
// name is passed in because the root's differs from its source's. As with Build, the caller sets
// the active state.
SceneObject* CopyTree(Scene& scene, const SceneObject& from, Transform* parent, std::string name, CopyPairs& pairs) {
  auto& registry = ComponentRegistry::Get();
  // A transform whose type is not registered is replaced by a plain one, and its fields are not
  // copied.
  const ComponentType* transformType = registry.Find(from.transform()->TypeName());
  std::unique_ptr<Transform> transform = MakeTransform(transformType);
  SceneObject* obj = scene.Create(std::move(name), std::move(transform), parent);
  obj->SetActive(false);
  pairs.emplace_back(&from, obj);
  obj->SetTag(from.tag());
  obj->SetLayer(from.layer());
  if (transformType)
    for (const ComponentField& f : transformType->fields) f.copy(*from.transform(), *obj->transform());
  for (const auto& c : from.components()) {
    // The transform was already dealt with above, so adding it again would give the object a
    // second one.
    if (c.get() == from.transform() || c->IsDestroyed()) continue;
    const ComponentType* type = registry.Find(c->TypeName());
    if (!type || !type->create) {
      Log::Warningf("Instantiate: component {} of {} is not registered and is not copied", c->TypeName(),
                    from.GetName());
      continue;
    }
    Component* copy = obj->AddComponent(type->create());
    // A field that refers to an object of the source tree is put right only by Remap, which needs
    // the finished list of pairs.
    for (const ComponentField& f : type->fields) f.copy(*c, *copy);
  }
  for (Transform* child : from.transform()->children()) {
    SceneObject* src = child->sceneObject();
    if (src->IsDestroyed()) continue;
    SceneObject* built = CopyTree(scene, *src, obj->transform(), src->GetName(), pairs);
    built->SetActive(src->activeSelf());
  }
  return obj;
}

// Points the copies' references into the copied tree at the copies.
void Remap(const CopyPairs& pairs) {
  // Null means the object is not part of the copied tree. The search is linear, so with 1000
  // copied objects one reference may cost up to 1000 comparisons.
  ObjectMap map = [&pairs](const SceneObject* original) -> SceneObject* {
    for (const auto& [from, to] : pairs)
      if (from == original) return to;
    return nullptr;
  };
  auto& registry = ComponentRegistry::Get();
  for (const auto& [from, to] : pairs) {
    // Walks the copies' components, not the sources', so the original tree is left as it was.
    // Fields without a remap function hold nothing to redirect.
    for (const auto& c : to->components()) {
      const ComponentType* type = registry.Find(c->TypeName());
      if (!type) continue;
      for (const ComponentField& f : type->fields)
        if (f.remap) f.remap(*c, map);
    }
  }
}

}  // namespace

// The result points into `fields`, so it holds only as long as that list is not changed.
const ComponentField* ComponentType::FindField(std::string_view fieldName) const {
  for (const ComponentField& f : fields)
    if (f.name == fieldName) return &f;
  return nullptr;
}

// Refuses in three stages, each with its own message: NUL bytes, then JSON syntax, then the tree's
// contents. `error` may be null when the caller does not want the reason.
std::shared_ptr<ObjectTemplate> ObjectTemplate::Parse(std::string_view text, std::string name, std::string* error) {
  if (std::string nul = NulByteProblem(text); !nul.empty()) {
    if (error) *error = fmt::format("template '{}' is not valid JSON: {}", name, nul);
    return nullptr;
  }
  auto root = std::make_shared<json>(ParseJsonTree<json>(text, false));
  if (root->is_discarded()) {
    if (error) *error = fmt::format("template '{}' is not valid JSON", name);
    return nullptr;
  }
  size_t objects = 0;
  // The template's name starts the path, so a message reads like "template panel/[0]: 'tag' must
  // be a string".
  if (std::string problem = CheckNode(*root, name, 0, objects); !problem.empty()) {
    if (error) *error = "template " + problem;
    return nullptr;
  }
  return std::make_shared<ObjectTemplate>(std::move(name), std::move(root));
}

ObjectTemplate::ObjectTemplate(std::string name, std::shared_ptr<const json> root)
    : Asset(std::move(name)), root_(std::move(root)) {}

ObjectTemplate::~ObjectTemplate() = default;

SceneObject* ObjectTemplate::Instantiate(Transform* parent) const {
  if (IsDestroyed()) return nullptr;
  static const NoAssets none;
  const AssetResolver& resolver = resolver_ ? *resolver_ : none;
  BuildNotes notes;
  // The template's name serves twice: as the root's name when the JSON gives none, and as the
  // start of the paths in log messages.
  SceneObject* obj = Build(Engine::Get().scene(), *root_, parent, GetName(), resolver, GetName(), notes);
  // Must come before the root is activated below, or components could start with their references
  // still unset.
  Link(obj, notes.links);
  // Once per template: a pool making a hundred copies of it says it once.
  if (!notes.unusable.empty() && !notedUnusable_) {
    notedUnusable_ = true;
    for (const std::string& n : notes.unusable) Log::Warningf("template '{}': {}", GetName(), n);
  }
  obj->SetActive(root_->value("active", true));
  return obj;
}

std::shared_ptr<ObjectTemplate> ObjectTemplate::WithActive(bool active) const {
  // The JSON is shared and constant, so the change is made on a full copy and this template stays
  // as it is. CheckNode need not run again, since only a boolean "active" is written.
  auto root = std::make_shared<json>(*root_);
  (*root)["active"] = active;
  auto copy = std::make_shared<ObjectTemplate>(GetName(), std::move(root));
  // Without it the new template would fall back to the resolver that finds nothing.
  copy->resolver_ = resolver_;
  return copy;
}

SceneObject* Instantiate(const ObjectTemplate& original, Transform* parent) { return original.Instantiate(parent); }

// The copy is made in the original's scene. Only the root is renamed: "Enemy" with a child "Gun"
// gives "Enemy(Clone)" with a child "Gun". Remap runs before activation, so no copied component
// starts while pointing into the original tree.
SceneObject* Instantiate(const SceneObject& original, Transform* parent) {
  CopyPairs pairs;
  SceneObject* obj = CopyTree(original.scene(), original, parent, original.GetName() + "(Clone)", pairs);
  Remap(pairs);
  obj->SetActive(original.activeSelf());
  return obj;
}

}  // namespace engine
