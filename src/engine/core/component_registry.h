#pragma once
// The component registry: type name -> factory + field table. Object templates are built
// through it (each field of a component loaded from its JSON value), and copying a live
// object goes through the same table (each field copied from the original), so a field the
// templates know is a field the copies keep, and the two cannot drift apart.
//
// Engine and shell code register their component types once, before templates are used, each
// under its type name with the fields its description names (engine/core/describe.h; the
// scripts' binding reads the same description):
//
//   engine::ComponentRegistry::Get().Register<Image>();
//
// Registering a name again replaces its entry (a later subsystem may extend a type).
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/field_traits.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;
class SceneObject;

// Finds an object of the tree being built by its path below the tree's root ("" is the root,
// "Content/Item" a grandchild); null when there is none.
using ObjectLookup = std::function<SceneObject*(std::string_view path)>;
// The copy of an object of the tree being copied (null for objects outside it).
using ObjectMap = std::function<SceneObject*(const SceneObject* original)>;
namespace detail {
template <class V>
struct AssetPointer : std::false_type {};
template <class X>
struct AssetPointer<std::shared_ptr<X>> : std::is_base_of<Object, std::remove_const_t<X>> {
  using element = X;
};
}  // namespace detail

struct ComponentField {
  std::string name;
  // False when the JSON value does not fit the field (the field keeps its value).
  std::function<bool(Component&, const nlohmann::json&, const AssetResolver&)> load;
  std::function<void(const Component& from, Component& to)> copy;
  // Fields that refer to objects of the same tree (a slider's handle, a scroll view's
  // content) load once the whole tree is built, from a path (link instead of load); a copy
  // points them at the copies of what they referred to inside the copied tree (remap, after
  // `copy` has taken the original's reference). References outside the tree stay as they are.
  std::function<bool(Component&, const nlohmann::json&, const ObjectLookup&)> link;
  std::function<void(Component& copy, const ObjectMap&)> remap;
  // Fields holding an asset (a sprite, a font, a clip): true when the replacement gave one.
  std::function<bool(Component&, const AssetReplacement&)> replace;
};

struct ComponentType {
  std::string name;
  bool isTransform = false;  // built as the object's transform, not added beside it
  std::function<std::unique_ptr<Component>()> create;
  std::vector<ComponentField> fields;

  const ComponentField* FindField(std::string_view fieldName) const;
};

template <class T>
class ComponentTypeBuilder;

namespace detail {
template <class R>
struct RefPointee;
template <class X>
struct RefPointee<Ref<X>> {
  using type = X;
};
}  // namespace detail

// What a Ref<X> field refers to on an object: the object itself, its transform, or its first
// component of type X.
template <class R>
auto* RefTarget(SceneObject* o) {
  using X = typename detail::RefPointee<R>::type;
  if constexpr (std::is_same_v<X, SceneObject>)
    return o;
  else if constexpr (std::is_base_of_v<Transform, X>)
    return dynamic_cast<X*>(o->transform());
  else
    return o->template GetComponent<X>();
}
inline SceneObject* OwnerOf(SceneObject* o) { return o; }
inline SceneObject* OwnerOf(Component* c) { return c->sceneObject(); }

class ComponentRegistry {
 public:
  // The process-wide registry; the engine's own types (Transform, the audio components) are
  // in it from the start.
  static ComponentRegistry& Get();

  // T under its type name, with the fields of its description.
  template <class T>
  ComponentTypeBuilder<T> Register();
  // T under `name`, with the fields the caller adds (tests, types without a description).
  template <class T>
  ComponentTypeBuilder<T> Register(std::string name);

  const ComponentType* Find(std::string_view name) const;
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }
  std::vector<std::string> Names() const;
  void Remove(std::string_view name);  // tests

  ComponentType& Put(ComponentType type);

 private:
  ComponentRegistry();
  std::map<std::string, ComponentType, std::less<>> types_;
};

template <class T>
class ComponentTypeBuilder {
 public:
  explicit ComponentTypeBuilder(ComponentType& type) : type_(&type) {}

  // A data member: loaded from JSON and copied by assignment.
  template <auto M>
  ComponentTypeBuilder& Field(std::string name) {
    using V = std::remove_cvref_t<decltype(std::declval<T&>().*M)>;
    type_->fields.push_back(ComponentField{
        std::move(name),
        [](Component& c, const nlohmann::json& j, const AssetResolver& r) {
          V v = static_cast<T&>(c).*M;
          if (!FieldTraits<V>::FromJson(j, v, r)) return false;
          static_cast<T&>(c).*M = std::move(v);
          return true;
        },
        [](const Component& from, Component& to) { static_cast<T&>(to).*M = static_cast<const T&>(from).*M; },
        {},
        {},
        {}});
    if constexpr (detail::AssetPointer<V>::value)
      type_->fields.back().replace = [](Component& c, const AssetReplacement& r) {
        return ReplaceHeld(static_cast<T&>(c).*M, r);
      };
    return *this;
  }

  // A getter (a member function, or the data member itself) and setter pair, for fields whose
  // change must be noticed (layout, meshes). Without a setter it is a value only scripts read.
  template <auto G, auto S = nullptr>
  ComponentTypeBuilder& Property(std::string name) {
    if constexpr (!std::is_same_v<decltype(S), std::nullptr_t>) {
      using V = std::remove_cvref_t<decltype(Read<G>(std::declval<const T&>()))>;
      type_->fields.push_back(ComponentField{
          std::move(name),
          [](Component& c, const nlohmann::json& j, const AssetResolver& r) {
            T& t = static_cast<T&>(c);
            V v = Read<G>(t);
            if (!FieldTraits<V>::FromJson(j, v, r)) return false;
            (t.*S)(std::move(v));
            return true;
          },
          [](const Component& from, Component& to) { (static_cast<T&>(to).*S)(Read<G>(static_cast<const T&>(from))); },
          {},
          {},
          {}});
      if constexpr (detail::AssetPointer<V>::value)
        type_->fields.back().replace = [](Component& c, const AssetReplacement& r) {
          T& t = static_cast<T&>(c);
          auto next = ReplacementOf(Read<G>(t), r);
          if (!next) return false;
          (t.*S)(std::move(next));
          return true;
        };
    }
    return *this;
  }

  // A reference to an object of the same tree, or to a component (or transform) of one:
  // a Ref<SceneObject>, Ref<Component type> or Ref<Transform type> member. In a template it
  // is the path of the object below the template's root; null clears it.
  template <auto M>
  ComponentTypeBuilder& Reference(std::string name) {
    using R = std::remove_cvref_t<decltype(std::declval<T&>().*M)>;
    ComponentField f;
    f.name = std::move(name);
    f.copy = [](const Component& from, Component& to) { static_cast<T&>(to).*M = static_cast<const T&>(from).*M; };
    f.link = [](Component& c, const nlohmann::json& j, const ObjectLookup& find) {
      if (j.is_null()) {
        static_cast<T&>(c).*M = nullptr;
        return true;
      }
      if (!j.is_string()) return false;
      SceneObject* o = find(j.get<std::string>());
      auto* target = o ? RefTarget<R>(o) : nullptr;
      if (!target) return false;
      static_cast<T&>(c).*M = target;
      return true;
    };
    f.remap = [](Component& c, const ObjectMap& map) {
      auto* held = (static_cast<T&>(c).*M).Get();
      if (!held) return;
      SceneObject* copy = map(OwnerOf(held));
      if (auto* target = copy ? RefTarget<R>(copy) : nullptr) static_cast<T&>(c).*M = target;
    };
    type_->fields.push_back(std::move(f));
    return *this;
  }

  // A field with hand-written load and copy.
  ComponentTypeBuilder& Custom(ComponentField field) {
    type_->fields.push_back(std::move(field));
    return *this;
  }

  // The words of a description (describe.h) as templates read them. B's fields are T's; the
  // chain ends at Component, whose enabled flag Register gives every type.
  template <class B>
  ComponentTypeBuilder& Base(const char*) {
    static_assert(std::is_base_of_v<B, T>);
    if constexpr (!std::is_same_v<B, Component>) Describe(*this, Of<B>{});
    return *this;
  }
  ComponentTypeBuilder& TemplateOnly() { return *this; }
  Skip<ComponentTypeBuilder> ScriptOnly() { return Skip<ComponentTypeBuilder>(*this); }
  // Calls and class-wide values are the scripts' alone.
  template <auto F>
  ComponentTypeBuilder& Method(const char*) {
    return *this;
  }
  template <auto F>
  ComponentTypeBuilder& Static(const char*) {
    return *this;
  }
  template <auto G, auto S = nullptr>
  ComponentTypeBuilder& StaticProperty(const char*) {
    return *this;
  }
  template <auto V>
  ComponentTypeBuilder& StaticField(const char*) {
    return *this;
  }

  ComponentType& type() { return *type_; }

 private:
  template <auto G>
  static decltype(auto) Read(const T& t) {
    if constexpr (std::is_member_object_pointer_v<decltype(G)>)
      return (t.*G);
    else
      return (t.*G)();
  }

  ComponentType* type_;
};

// Gives every component in the scene (inactive objects too) the replacements of the assets
// it holds, where there are some: its own ReplaceAssets first, then every asset field of its
// registered type. Returns how many changed.
int ReplaceAssetsInScene(const Scene& scene, const AssetReplacement& replacement);

template <class T>
ComponentTypeBuilder<T> ComponentRegistry::Register() {
  ComponentTypeBuilder<T> b = Register<T>(std::string(T::kTypeName));
  Describe(b, Of<T>{});
  return b;
}

template <class T>
ComponentTypeBuilder<T> ComponentRegistry::Register(std::string name) {
  static_assert(std::is_base_of_v<Component, T>);
  ComponentType type;
  type.name = std::move(name);
  type.isTransform = std::is_base_of_v<Transform, T>;
  if constexpr (std::is_default_constructible_v<T>) type.create = [] { return std::make_unique<T>(); };
  ComponentType& stored = Put(std::move(type));
  // Every component has an enabled flag; templates and copies keep it.
  if constexpr (!std::is_base_of_v<Transform, T>)
    ComponentTypeBuilder<T>(stored).template Property<&Component::enabled, &Component::SetEnabled>("enabled");
  return ComponentTypeBuilder<T>(stored);
}

// The component types every registry starts with beyond Transform: those of every engine
// folder (audio, render, animation, physics, UI).
// Declared here, defined at the top of the engine (engine/built_in_components.cpp), which may
// name every engine folder: the registry in core cannot include the folders above it.
void RegisterBuiltInComponents(ComponentRegistry& registry);

}  // namespace engine
