#pragma once
// How a component field is read from its JSON value in an object template.
//   bool, numbers, strings, enums (as numbers), vectors/colours (arrays of numbers),
//   std::vector<T> (arrays), shared assets (a name, or {"bundle": "...", "asset": "..."}).
// FromJson never throws: a value of the wrong shape returns false and leaves `out` as it was.
#include <nlohmann/json.hpp>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"

namespace engine {

// Finds the assets a template refers to, for the template being built.
class AssetResolver {
 public:
  virtual ~AssetResolver() = default;
  // `assetType` is the bundle index type ("sprite"; empty: any). `ref` is a JSON string (an asset of the template's own
  // bundle, else of any open bundle) or an object {"bundle": name, "asset": name}. Null when nothing fits.
  virtual std::shared_ptr<Object> Resolve(std::string_view assetType, const nlohmann::json& ref) const = 0;
};

template <class T, class Enable = void>
struct FieldTraits;

template <>
struct FieldTraits<bool> {
  static bool FromJson(const nlohmann::json& j, bool& out, const AssetResolver&) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
  }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static bool FromJson(const nlohmann::json& j, T& out, const AssetResolver&) {
    if (!j.is_number()) return false;
    if constexpr (std::is_integral_v<T>) {
      if (!j.is_number_integer() && !j.is_number_unsigned()) return false;
    }
    out = j.get<T>();
    return true;
  }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
  static bool FromJson(const nlohmann::json& j, T& out, const AssetResolver&) {
    if (!j.is_number_integer()) return false;
    out = static_cast<T>(j.get<std::underlying_type_t<T>>());
    return true;
  }
};

template <>
struct FieldTraits<std::string> {
  static bool FromJson(const nlohmann::json& j, std::string& out, const AssetResolver&) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
  }
};

template <glm::length_t N, class T, glm::qualifier Q>
struct FieldTraits<glm::vec<N, T, Q>> {
  static bool FromJson(const nlohmann::json& j, glm::vec<N, T, Q>& out, const AssetResolver&) {
    if (!j.is_array() || j.size() != static_cast<size_t>(N)) return false;
    glm::vec<N, T, Q> v;
    for (glm::length_t i = 0; i < N; ++i) {
      if (!j[static_cast<size_t>(i)].is_number()) return false;
      v[i] = j[static_cast<size_t>(i)].get<T>();
    }
    out = v;
    return true;
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static bool FromJson(const nlohmann::json& j, std::vector<T>& out, const AssetResolver& r) {
    if (!j.is_array()) return false;
    std::vector<T> v(j.size());
    for (size_t i = 0; i < j.size(); ++i)
      if (!FieldTraits<T>::FromJson(j[i], v[i], r)) return false;
    out = std::move(v);
    return true;
  }
};

// A shared asset (sprite, font, material...): null in JSON clears it.
template <class T>
struct FieldTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
  static bool FromJson(const nlohmann::json& j, std::shared_ptr<T>& out, const AssetResolver& r) {
    if (j.is_null()) {
      out.reset();
      return true;
    }
    if (!j.is_string() && !j.is_object()) return false;
    std::string_view type;
    if constexpr (requires { T::kAssetType; }) type = T::kAssetType;
    auto found = std::dynamic_pointer_cast<T>(r.Resolve(type, j));
    if (!found) return false;
    out = std::move(found);
    return true;
  }
};

}  // namespace engine
