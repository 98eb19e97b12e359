#pragma once
// Object templates: a stored scene-object tree in JSON, turned into live objects through the
// component registry. The same registry copies live objects (Instantiate(SceneObject)).
//
//   { "name": "Panel", "tag": "Untagged", "layer": "UI", "active": true,
//     "transform": { "type": "Transform", "position": [0, 0, 0], "scale": [1, 1, 1] },
//     "components": [ { "type": "Image", "sprite": "star_01", "color": [1, 1, 1, 1] } ],
//     "children": [ { "name": "Title", ... } ] }
//
// Every key is optional. Component and transform types and their field names are checked
// when the template is read, so a template naming an unknown type never gets built.
#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/asset.h"

namespace engine {

class AssetResolver;
class SceneObject;
class Transform;

// Shared from the object, so a template a script hands back can be kept by the engine side.
class ObjectTemplate : public Asset, public std::enable_shared_from_this<ObjectTemplate> {
 public:
  COVE_TYPE_NAME(ObjectTemplate)
  static constexpr std::string_view kAssetType = "template";  // its type in a bundle index

  // Reads and checks a template. Null, with the reason in `error`, for bad JSON, a wrong
  // shape, an unknown component type or field name.
  static std::shared_ptr<ObjectTemplate> Parse(std::string_view json, std::string name, std::string* error);

  ObjectTemplate(std::string name, std::shared_ptr<const nlohmann::json> root);
  ~ObjectTemplate() override;

  const nlohmann::json& root() const { return *root_; }
  // Where asset references of the fields are looked up (the bundle that holds the template).
  void SetResolver(std::shared_ptr<const AssetResolver> resolver) { resolver_ = std::move(resolver); }

  // Builds the tree in the current engine's scene, under `parent` (or as a root). The copy is
  // named like the template; components see OnCreate once the whole tree is built.
  // Null when the template has been destroyed.
  SceneObject* Instantiate(Transform* parent = nullptr) const;
  // The same tree and asset look-ups with the root's active flag set: copies made from an
  // inactive one run no hook until they are activated. The template itself stays as it is
  // (others share it).
  std::shared_ptr<ObjectTemplate> WithActive(bool active) const;

 private:
  std::shared_ptr<const nlohmann::json> root_;
  std::shared_ptr<const AssetResolver> resolver_;
  mutable bool notedUnusable_ = false;  // its unusable values are in the log (main thread only)
};

// A copy of a live object and its children: every registered component's fields copied
// through the registry (components of unregistered types are left out, with a warning).
// The copy's root is named like the original plus "(Clone)", as an editor would.
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
SceneObject* Instantiate(const ObjectTemplate& original, Transform* parent = nullptr);

}  // namespace engine
