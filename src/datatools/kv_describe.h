#pragma once
// Describing a class for the JSON tool, beside the class's declaration:
//
//   [[maybe_unused]] static const KvType* const kPosType =
//       KvDescribe<Pos>("XDefine.Pos").Field("id", &Pos::id).Field("ids", &Pos::ids).Register();
//
// Classes described with KvDescribe are held by std::shared_ptr<T> in fields and lists (null
// is possible); those described with KvDescribeValue (vectors, colours, records) are held by
// value. Field types: bool, uint8_t, int32_t, int64_t, float, double, std::string, described
// enumerations, described classes (as above), std::vector<X> and KvDict<std::string|int32_t, X>
// of any of these.
//
// These are the JSON tool's own: plain data classes with the full names their JSON carries,
// held by value or by reference. Components are described once for templates and scripts
// instead (engine/core/describe.h); the only classes described here and bound for the scripts
// too are the engine's vectors, whose x, y and z the scripts' binding names beside their
// arithmetic.
#include <initializer_list>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include "datatools/kv_class_registry.h"
#include "datatools/kv_dict.h"

// Enable stays void in use. The enumeration and by-value class specialisations put an enable_if
// there, to be chosen by a property of H and not by its exact type.
template <class H, class Enable = void>
struct KvTraits;  // no definition: a field type the JSON tool does not handle

namespace kv_detail {
// Throws std::logic_error naming the C++ type when it was not described (or was described
// held the other way: by value instead of by reference, or the reverse).
const KvType* RequireDescribed(std::type_index type, KvKind kind, bool valueType);
// The enumeration value of an "enum:" text when it names a value of `type`.
bool EnumFromText(const std::string& text, const KvType* type, int64_t& out);

// Stores a numeric value that H can take; on false, out is untouched. Integers are range-checked,
// so an Int32 of 300 or -1 is refused for uint8_t while 200 is stored.
template <class H>
bool UnboxNumber(const KvValue& v, H& out) {
  auto fits = [](auto n) {
    if constexpr (std::is_floating_point_v<H>) {
      // Any integer is accepted for a floating-point target, though a large one may be rounded:
      // 16777217 becomes 16777216 in a float.
      return true;
    } else {
      return std::in_range<H>(n);
    }
  };
  switch (v.kind()) {
    // No check is needed, as 0 to 255 fits each numeric type that comes here.
    case KvValueKind::Byte:
      out = static_cast<H>(*v.As<uint8_t>());
      return true;
    case KvValueKind::Int32: {
      int32_t n = *v.As<int32_t>();
      if (!fits(n)) return false;
      out = static_cast<H>(n);
      return true;
    }
    case KvValueKind::Int64: {
      int64_t n = *v.As<int64_t>();
      if (!fits(n)) return false;
      out = static_cast<H>(n);
      return true;
    }
    case KvValueKind::Float:
      // Widening only: a fraction never goes into an integer field.
      if constexpr (std::is_floating_point_v<H>) {
        out = static_cast<H>(*v.As<float>());
        return true;
      }
      return false;
    case KvValueKind::Double:
      // A double goes only into a double. A float target could lose precision, so it is refused
      // like an integer one.
      if constexpr (std::is_same_v<H, double>) {
        out = *v.As<double>();
        return true;
      }
      return false;
    default:
      return false;
  }
}
}  // namespace kv_detail

// Basic types.
template <class H, KvKind K>
struct KvBasicTraits {
  static const KvType* Type() { return KvClassRegistry::Instance().Basic(K); }
  static KvValue Box(const H& v, const std::shared_ptr<void>&) { return KvValue(v); }
  // Bool and string need a value of exactly their own kind, so the integer 1 does not become true.
  // The numeric types go through UnboxNumber and accept other kinds that fit.
  static bool Unbox(KvValue&& v, H& out) {
    if constexpr (K == KvKind::Bool || K == KvKind::String) {
      if (auto* p = v.As<H>()) {
        out = std::move(*p);
        return true;
      }
      return false;
    } else {
      return kv_detail::UnboxNumber(v, out);
    }
  }
};
template <>
struct KvTraits<bool> : KvBasicTraits<bool, KvKind::Bool> {};
template <>
struct KvTraits<uint8_t> : KvBasicTraits<uint8_t, KvKind::Byte> {};
template <>
struct KvTraits<int32_t> : KvBasicTraits<int32_t, KvKind::Int32> {};
template <>
struct KvTraits<int64_t> : KvBasicTraits<int64_t, KvKind::Int64> {};
template <>
struct KvTraits<float> : KvBasicTraits<float, KvKind::Float> {};
template <>
struct KvTraits<double> : KvBasicTraits<double, KvKind::Double> {};
template <>
struct KvTraits<std::string> : KvBasicTraits<std::string, KvKind::String> {};

// Described enumerations.
template <class E>
struct KvTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static const KvType* Type() {
    // Looked up on the first call and cached. When RequireDescribed throws, the static stays
    // uninitialised and the next call tries again.
    static const KvType* type = kv_detail::RequireDescribed(typeid(E), KvKind::Enum, true);
    return type;
  }
  static KvValue Box(const E& v, const std::shared_ptr<void>&) {
    return KvValue(KvEnumValue{Type(), static_cast<int64_t>(v)});
  }
  static bool Unbox(KvValue&& v, E& out) {
    // The type must match as well as the kind, because two enumerations can share the same
    // numbers.
    if (auto* e = v.AsEnum(); e && e->type == Type()) {
      out = static_cast<E>(e->value);
      return true;
    }
    // Lists of enumerations read back as lists of their "enum:" texts.
    int64_t n = 0;
    if (auto* s = v.AsString(); s && kv_detail::EnumFromText(*s, Type(), n)) {
      out = static_cast<E>(n);
      return true;
    }
    return false;
  }
};

// Described classes held by reference.
template <class T>
struct KvTraits<std::shared_ptr<T>> {
  static const KvType* Type() {
    static const KvType* type = kv_detail::RequireDescribed(typeid(T), KvKind::Class, false);
    return type;
  }
  static KvValue Box(const std::shared_ptr<T>& v, const std::shared_ptr<void>&) {
    // A null pointer boxes to a null value. Otherwise the value shares ownership with the field,
    // so a change made through it is seen by each holder of the object.
    if (!v) return {};
    return KvValue(KvObjectRef{Type(), std::static_pointer_cast<void>(v)});
  }
  static bool Unbox(KvValue&& v, std::shared_ptr<T>& out) {
    auto* o = v.As<KvObjectRef>();
    // The types must be identical; no base or derived class is tried.
    if (!o || o->type != Type()) return false;
    out = std::static_pointer_cast<T>(std::move(o->ptr));
    return true;
  }
};

// Declared ahead because the list and dictionary traits call these, while their definitions
// further down use the traits of the element, key and value types.
template <class H>
const KvType* KvListTypeOf();
template <class K, class V>
const KvType* KvDictTypeOf();

// Lists: boxed as a reference into the field, so a read list is the field's own list.
template <class H>
struct KvTraits<std::vector<H>> {
  static const KvType* Type() {
    static const KvType* type = KvListTypeOf<H>();
    return type;
  }
  static KvValue Box(const std::vector<H>& v, const std::shared_ptr<void>& owner) {
    return KvValue(KvObjectRef{Type(), std::shared_ptr<void>(owner, const_cast<std::vector<H>*>(&v))});
  }
  static bool Unbox(KvValue&& v, std::vector<H>& out) {
    auto* o = v.As<KvObjectRef>();
    if (!o || o->type->kind != KvKind::List) return false;
    if (o->type == Type()) {
      auto* src = static_cast<std::vector<H>*>(o->ptr.get());
      if (src == &out) return true;
      if (o->ptr.use_count() == 1)
        out = std::move(*src);
      else
        out = *src;
      return true;
    }
    // Element-wise conversion (a list of integers into a list of floats).
    std::vector<H> converted;
    size_t n = o->type->list->size(o->ptr.get());
    converted.resize(n);
    for (size_t i = 0; i < n; ++i) {
      H item{};
      if (!KvTraits<H>::Unbox(o->type->list->at(o->ptr, i), item)) return false;
      converted[i] = std::move(item);
    }
    out = std::move(converted);
    return true;
  }
};

template <class K, class V>
struct KvTraits<KvDict<K, V>> {
  static_assert(std::is_same_v<K, std::string> || std::is_same_v<K, int32_t>,
                "dictionary keys are strings or 32-bit integers");
  static const KvType* Type() {
    static const KvType* type = KvDictTypeOf<K, V>();
    return type;
  }
  static KvValue Box(const KvDict<K, V>& v, const std::shared_ptr<void>& owner) {
    return KvValue(KvObjectRef{Type(), std::shared_ptr<void>(owner, const_cast<KvDict<K, V>*>(&v))});
  }
  static bool Unbox(KvValue&& v, KvDict<K, V>& out) {
    auto* o = v.As<KvObjectRef>();
    if (!o || o->type->kind != KvKind::Dictionary) return false;
    if (o->type == Type()) {
      auto* src = static_cast<KvDict<K, V>*>(o->ptr.get());
      if (src == &out) return true;
      if (o->ptr.use_count() == 1)
        out = std::move(*src);
      else
        out = *src;
      return true;
    }
    KvDict<K, V> converted;
    const KvDictOps* ops = o->type->dict;
    size_t n = ops->size(o->ptr.get());
    for (size_t i = 0; i < n; ++i) {
      K key{};
      V value{};
      if (!KvTraits<K>::Unbox(ops->keyAt(o->ptr, i), key)) return false;
      if (!KvTraits<V>::Unbox(ops->valueAt(o->ptr, i), value)) return false;
      converted.Add(std::move(key), std::move(value));
    }
    out = std::move(converted);
    return true;
  }
};

// Marks the class types that have their own KvTraits specialisation. Without the mark a vector
// would match both its own specialisation and the one for described classes, which is ambiguous
// and does not compile. A new container needs an entry here too.
template <class T>
struct KvIsSpecialHeld : std::false_type {};
template <class T>
struct KvIsSpecialHeld<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct KvIsSpecialHeld<std::vector<T>> : std::true_type {};
template <class K, class V>
struct KvIsSpecialHeld<KvDict<K, V>> : std::true_type {};
template <>
struct KvIsSpecialHeld<std::string> : std::true_type {};

// Described classes held by value: boxed as a copy.
template <class T>
struct KvTraits<T, std::enable_if_t<std::is_class_v<T> && !KvIsSpecialHeld<T>::value>> {
  static const KvType* Type() {
    static const KvType* type = kv_detail::RequireDescribed(typeid(T), KvKind::Class, true);
    return type;
  }
  static KvValue Box(const T& v, const std::shared_ptr<void>&) {
    // The copy stands apart from the field: changing the boxed object has no effect on v until it
    // is stored back through the field's setter.
    return KvValue(KvObjectRef{Type(), std::make_shared<T>(v)});
  }
  static bool Unbox(KvValue&& v, T& out) {
    auto* o = v.As<KvObjectRef>();
    if (!o || o->type != Type()) return false;
    out = *static_cast<const T*>(o->ptr.get());
    return true;
  }
};

template <class H>
const KvType* KvListTypeOf() {
  static const KvListOps ops{[](const void* list) { return static_cast<const std::vector<H>*>(list)->size(); },
                             [](const std::shared_ptr<void>& list, size_t i) -> KvValue {
                               auto& v = *static_cast<std::vector<H>*>(list.get());
                               if constexpr (std::is_same_v<H, bool>) {
                                 return KvValue(static_cast<bool>(v[i]));
                               } else {
                                 return KvTraits<H>::Box(v[i], list);
                               }
                             },
                             [](void* list, KvValue&& value) {
                               H item{};
                               if (!KvTraits<H>::Unbox(std::move(value), item)) return false;
                               static_cast<std::vector<H>*>(list)->push_back(std::move(item));
                               return true;
                             }};
  const KvType* element = KvTraits<H>::Type();
  auto type = std::make_unique<KvType>();
  type->kind = KvKind::List;
  type->origin = KvOrigin::Generic;
  type->fullName = "List<" + element->fullName + ">";
  type->shortName = type->fullName;
  type->cppType = typeid(std::vector<H>);
  type->create = [] { return std::static_pointer_cast<void>(std::make_shared<std::vector<H>>()); };
  type->element = element;
  type->list = &ops;
  return KvClassRegistry::Instance().InternList(std::move(type));
}

template <class K, class V>
const KvType* KvDictTypeOf() {
  using D = KvDict<K, V>;
  static const KvDictOps ops{[](const void* dict) { return static_cast<const D*>(dict)->size(); },
                             [](const std::shared_ptr<void>& dict, size_t i) -> KvValue {
                               return KvTraits<K>::Box(static_cast<D*>(dict.get())->at(i).first, dict);
                             },
                             [](const std::shared_ptr<void>& dict, size_t i) -> KvValue {
                               return KvTraits<V>::Box(static_cast<D*>(dict.get())->at(i).second, dict);
                             },
                             [](void* dict, KvValue&& key, KvValue&& value) {
                               K k{};
                               V v{};
                               if (!KvTraits<K>::Unbox(std::move(key), k) || !KvTraits<V>::Unbox(std::move(value), v)) {
                                 return KvAddResult::WrongType;
                               }
                               return static_cast<D*>(dict)->Add(std::move(k), std::move(v)) ? KvAddResult::Added
                                                                                             : KvAddResult::RepeatedKey;
                             }};
  const KvType* keyType = KvTraits<K>::Type();
  const KvType* valueType = KvTraits<V>::Type();
  auto type = std::make_unique<KvType>();
  type->kind = KvKind::Dictionary;
  type->origin = KvOrigin::Generic;
  type->fullName = "Dictionary<" + keyType->fullName + "," + valueType->fullName + ">";
  type->shortName = type->fullName;
  type->cppType = typeid(D);
  type->create = [] { return std::static_pointer_cast<void>(std::make_shared<D>()); };
  type->key = keyType;
  type->element = valueType;
  type->dict = &ops;
  return KvClassRegistry::Instance().InternDictionary(std::move(type));
}

// A value referring to `v` (shared for reference classes, copied for value types, a
// non-owning reference for lists and dictionaries: keep `v` alive while the value is used).
template <class H>
KvValue KvRef(const H& v) {
  return KvTraits<H>::Box(v, {});
}
// The value as a held C++ type, or nothing when it does not fit.
template <class H>
std::optional<H> KvTake(KvValue v) {
  H out{};
  if (!KvTraits<H>::Unbox(std::move(v), out)) return std::nullopt;
  return out;
}

// Collects a description of T through chained calls. Register moves type_ out, so it has to come
// last and only once for each builder. Held is the form in which fields and lists store T.
template <class T, bool ByValue = false>
class KvDescribe {
 public:
  using Held = std::conditional_t<ByValue, T, std::shared_ptr<T>>;

  explicit KvDescribe(std::string fullName, KvOrigin origin = KvOrigin::Application)
      : type_(std::make_unique<KvType>()) {
    type_->kind = KvKind::Class;
    type_->origin = origin;
    type_->fullName = std::move(fullName);
    type_->valueType = ByValue;
    // This is T and not Held: both ways of holding T look it up under the same typeid, and
    // valueType tells them apart.
    type_->cppType = typeid(T);
    // A by-value class is created on the heap here too, and T has to be default-constructible.
    type_->create = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
  }

  template <class F>
  KvDescribe& Field(std::string name, F T::*member) {
    KvField f;
    f.name = std::move(name);
    f.storage = KvFieldStorage::Instance;
    // The function is stored, not called. The field's type is looked up on first use, so a class
    // may have fields of its own type or of one that is described later.
    f.type = &KvTraits<F>::Type;
    // Passing self as the owner lets a list read from the field keep the whole object alive.
    f.get = [member](const std::shared_ptr<void>& self) {
      return KvTraits<F>::Box(static_cast<T*>(self.get())->*member, self);
    };
    // False means that the value did not fit, and the member is then unchanged.
    f.set = [member](void* self, KvValue&& v) {
      return KvTraits<F>::Unbox(std::move(v), static_cast<T*>(self)->*member);
    };
    type_->fields.push_back(std::move(f));
    return *this;
  }

  // For a variable shared by the whole class: self is ignored, and the variable must outlive the
  // description. A list is boxed without an owner, so its value keeps nothing alive.
  template <class F>
  KvDescribe& ClassField(std::string name, F* variable) {
    KvField f;
    f.name = std::move(name);
    f.storage = KvFieldStorage::ClassWide;
    f.type = &KvTraits<F>::Type;
    f.get = [variable](const std::shared_ptr<void>&) { return KvTraits<F>::Box(*variable, {}); };
    f.set = [variable](void*, KvValue&& v) { return KvTraits<F>::Unbox(std::move(v), *variable); };
    type_->fields.push_back(std::move(f));
    return *this;
  }

  // No setter is given. F is deduced from the argument, so text must be passed as std::string: a
  // literal would give const char*, which has no KvTraits.
  template <class F>
  KvDescribe& Constant(std::string name, F value) {
    KvField f;
    f.name = std::move(name);
    f.storage = KvFieldStorage::Constant;
    f.type = &KvTraits<F>::Type;
    // The getter keeps the constant alive and also passes it as the owner, so a list constant
    // stays valid while a value refers to it.
    auto held = std::make_shared<F>(std::move(value));
    f.get = [held](const std::shared_ptr<void>&) { return KvTraits<F>::Box(*held, held); };
    type_->fields.push_back(std::move(f));
    return *this;
  }

  // Registers the class with its list and its dictionaries keyed by string and by integer,
  // which the reader creates when it meets them in JSON.
  const KvType* Register() {
    // Has to come before the three calls below, which look T up in the registry and would throw if
    // it were not there.
    const KvType* type = KvClassRegistry::Instance().Add(std::move(type_));
    KvListTypeOf<Held>();
    KvDictTypeOf<std::string, Held>();
    KvDictTypeOf<int32_t, Held>();
    return type;
  }

 private:
  std::unique_ptr<KvType> type_;
};

template <class T>
using KvDescribeValue = KvDescribe<T, true>;

template <class E>
const KvType* KvDescribeEnum(std::string fullName, std::initializer_list<std::pair<const char*, E>> values,
                             KvOrigin origin = KvOrigin::Application) {
  auto type = std::make_unique<KvType>();
  type->kind = KvKind::Enum;
  type->origin = origin;
  type->fullName = std::move(fullName);
  // RequireDescribed is asked for true on enumerations, so false here would make the lookup throw.
  type->valueType = true;
  type->cppType = typeid(E);
  for (auto& [name, value] : values) type->enumValues.emplace_back(name, static_cast<int64_t>(value));
  return KvClassRegistry::Instance().Add(std::move(type));
}
