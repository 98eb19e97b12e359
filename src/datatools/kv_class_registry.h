#pragma once
// Class descriptions for the JSON tool. C++ has no run-time reflection, so every class the
// tool handles is described once, beside its declaration (see kv_describe.h): full name,
// a no-argument factory, and its public fields in declaration order with name, type, get and
// set (class-wide fields and constants included). Lists and dictionaries of described
// element types are generic types interned here on first use.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "datatools/kv_value.h"

// Every failure of the JSON tool (bad text, values that do not fit, repeated keys...).
class KvJsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class KvKind : uint8_t { Bool, Byte, Int32, Int64, Float, Double, String, Enum, Class, List, Dictionary };

// Where a type comes from; class lookup by name searches these groups in a fixed order.
enum class KvOrigin : uint8_t { Basic, Application, Engine, Generic };

enum class KvFieldStorage : uint8_t { Instance, ClassWide, Constant };

struct KvType;

struct KvField {
  std::string name;
  KvFieldStorage storage = KvFieldStorage::Instance;
  // Resolved on use: a field's class may be described in another file, after this one.
  const KvType* (*type)() = nullptr;
  // `self` is ignored for class-wide fields and constants.
  std::function<KvValue(const std::shared_ptr<void>& self)> get;
  // False when the value cannot be stored in the field. Empty for constants.
  std::function<bool(void* self, KvValue&& value)> set;
};

struct KvListOps {
  size_t (*size)(const void* list);
  KvValue (*at)(const std::shared_ptr<void>& list, size_t index);
  bool (*add)(void* list, KvValue&& value);  // false when the value is not of the element type
};

enum class KvAddResult { Added, WrongType, RepeatedKey };

struct KvDictOps {
  size_t (*size)(const void* dict);
  KvValue (*keyAt)(const std::shared_ptr<void>& dict, size_t index);
  KvValue (*valueAt)(const std::shared_ptr<void>& dict, size_t index);
  KvAddResult (*add)(void* dict, KvValue&& key, KvValue&& value);
};

struct KvType {
  KvKind kind = KvKind::Class;
  KvOrigin origin = KvOrigin::Application;
  std::string fullName;    // namespace-qualified, "." separated
  std::string shortName;   // after the last "."
  bool valueType = false;  // held by value (vectors, colours, records); boxed copies
  std::type_index cppType = typeid(void);
  std::shared_ptr<void> (*create)() = nullptr;  // classes and generic types
  std::vector<KvField> fields;                  // classes, in declaration order
  std::vector<std::pair<std::string, int64_t>> enumValues;
  const KvType* element = nullptr;  // list element type, dictionary value type
  const KvType* key = nullptr;      // dictionary key type
  const KvListOps* list = nullptr;
  const KvDictOps* dict = nullptr;

  // An instance field by exact name, or null.
  const KvField* FindInstanceField(std::string_view name) const;
  const KvField* FindField(std::string_view name) const;
  // The name of an enumeration value; empty when no name has it.
  std::string_view EnumName(int64_t value) const;
  std::optional<int64_t> EnumValue(std::string_view name) const;

  bool IsNumber() const {
    return kind == KvKind::Byte || kind == KvKind::Int32 || kind == KvKind::Int64 || kind == KvKind::Float ||
           kind == KvKind::Double;
  }

 private:
  friend class KvClassRegistry;
  std::unordered_map<std::string_view, size_t> fieldIndex_;
};

class KvClassRegistry {
 public:
  static KvClassRegistry& Instance();

  // Adds a described class or enumeration (fields filled). A second description of the same
  // full name or C++ type is a programming error and throws std::logic_error.
  const KvType* Add(std::unique_ptr<KvType> type);

  const KvType* Basic(KvKind kind) const { return basic_[static_cast<size_t>(kind)]; }
  const KvType* FindByName(std::string_view fullName, KvOrigin origin) const;
  const KvType* FindByCppType(std::type_index type) const;
  // The lookup of the JSON tool: "XDefine." + name and name among the application's
  // classes, name among the basic types, "XState." + name among the application's classes,
  // name among the engine's types; first hit wins. Null when none.
  const KvType* Lookup(std::string_view className) const;

  // Generic types. Find gives null when no list/dictionary of those element types has been
  // interned (element types that were described always have theirs).
  const KvType* FindList(const KvType* element) const;
  const KvType* FindDictionary(const KvType* key, const KvType* value) const;
  // Interns a generic type built by the caller (kv_describe.h); returns the one already
  // interned for the same element types if any, and throws when its C++ container differs.
  const KvType* InternList(std::unique_ptr<KvType> type);
  const KvType* InternDictionary(std::unique_ptr<KvType> type);

 private:
  KvClassRegistry();
  void AddLocked(KvType* type);
  const KvType* InternLocked(const KvType*& slot, std::unique_ptr<KvType> type);

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<KvType>> owned_;
  const KvType* basic_[7] = {};
  std::unordered_map<std::string, const KvType*> byName_[4];
  std::unordered_map<std::type_index, const KvType*> byCpp_;
  std::unordered_map<const KvType*, const KvType*> lists_;
  std::unordered_map<const KvType*, std::unordered_map<const KvType*, const KvType*>> dicts_;
  mutable std::unordered_map<std::string, const KvType*> lookupMemo_;
};
