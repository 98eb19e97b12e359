/*
 * Keeps one description per type and finds it by name, by C++ type or, for lists and dictionaries,
 * by element types. The first Instance() call builds the basic types in the constructor and then
 * registers the built-in ones; later classes come in through Add and containers through the Intern
 * calls, which all end in AddLocked. One mutex guards the lookup tables and the memo of Lookup.
 * Descriptions are never removed, so the pointers handed out stay valid as long as the registry.
 */
#include "datatools/kv_class_registry.h"

#include <thread>

namespace kv_detail {
// Describes the engine's value types and interns the lists and dictionaries of the basic
// types (kv_engine_types.cpp). Runs once, right after the registry is constructed.
void RegisterBuiltInTypes();
}  // namespace kv_detail

namespace {
// True only on the thread that is registering the built-ins. Were it shared, other threads would
// take the early return in Instance() and see a registry still being filled.
thread_local bool t_addingBuiltIns = false;

// "XDefine.Item" gives "Item"; a name without a dot comes back whole. The result is a view into
// the argument.
std::string_view ShortName(std::string_view fullName) {
  size_t dot = fullName.rfind('.');
  return dot == std::string_view::npos ? fullName : fullName.substr(dot + 1);
}
}  // namespace

const KvField* KvType::FindInstanceField(std::string_view name) const {
  const KvField* f = FindField(name);
  return f && f->storage == KvFieldStorage::Instance ? f : nullptr;
}

// The index is built by AddLocked, so a description that was not registered yet finds nothing.
const KvField* KvType::FindField(std::string_view name) const {
  auto it = fieldIndex_.find(name);
  return it == fieldIndex_.end() ? nullptr : &fields[it->second];
}

// When two names share a value, the first in enumValues wins.
std::string_view KvType::EnumName(int64_t value) const {
  for (auto& [name, v] : enumValues) {
    if (v == value) return name;
  }
  return {};
}

std::optional<int64_t> KvType::EnumValue(std::string_view name) const {
  for (auto& [n, v] : enumValues) {
    if (n == name) return v;
  }
  return std::nullopt;
}

const KvType* KvValue::type() const {
  auto& reg = KvClassRegistry::Instance();
  switch (kind()) {
    case KvValueKind::Null:
      return nullptr;
    case KvValueKind::Bool:
      return reg.Basic(KvKind::Bool);
    case KvValueKind::Byte:
      return reg.Basic(KvKind::Byte);
    case KvValueKind::Int32:
      return reg.Basic(KvKind::Int32);
    case KvValueKind::Int64:
      return reg.Basic(KvKind::Int64);
    case KvValueKind::Float:
      return reg.Basic(KvKind::Float);
    case KvValueKind::Double:
      return reg.Basic(KvKind::Double);
    case KvValueKind::String:
      return reg.Basic(KvKind::String);
    case KvValueKind::Enum:
      return AsEnum()->type;
    case KvValueKind::Object:
      return AsObject()->type;
  }
  return nullptr;
}

KvClassRegistry& KvClassRegistry::Instance() {
  static KvClassRegistry registry;
  // The built-in descriptions go through the same describing code as every other class,
  // which comes back here: answer those nested calls with the constructed registry.
  if (t_addingBuiltIns) return registry;
  // A second static, so the registry is fully constructed before the registration calls back into
  // Instance(). Other threads arriving meanwhile wait here until the built-ins are in.
  static const bool builtIns = [] {
    t_addingBuiltIns = true;
    kv_detail::RegisterBuiltInTypes();
    t_addingBuiltIns = false;
    return true;
  }();
  (void)builtIns;
  return registry;
}

// Calls AddLocked without the mutex, since no other thread can reach the object yet. kBasics and
// kCpp are matched by index and must keep the same order; basic_ is indexed by the KvKind value,
// so the seven basic kinds must stay first in that enumeration.
KvClassRegistry::KvClassRegistry() {
  static const std::pair<KvKind, const char*> kBasics[] = {
      {KvKind::Bool, "bool"},   {KvKind::Byte, "byte"},     {KvKind::Int32, "int"},    {KvKind::Int64, "long"},
      {KvKind::Float, "float"}, {KvKind::Double, "double"}, {KvKind::String, "string"}};
  static const std::type_index kCpp[] = {typeid(bool),  typeid(uint8_t), typeid(int32_t),    typeid(int64_t),
                                         typeid(float), typeid(double),  typeid(std::string)};
  for (size_t i = 0; i < 7; ++i) {
    auto type = std::make_unique<KvType>();
    type->kind = kBasics[i].first;
    type->origin = KvOrigin::Basic;
    type->fullName = kBasics[i].second;
    type->valueType = true;
    type->cppType = kCpp[i];
    basic_[static_cast<size_t>(type->kind)] = type.get();
    AddLocked(type.get());
    owned_.push_back(std::move(type));
  }
}

// The caller holds mutex_, except in the constructor. The field index holds views into the names
// in `fields`, so these must not change once the type is registered.
void KvClassRegistry::AddLocked(KvType* type) {
  type->shortName = std::string(ShortName(type->fullName));
  type->fieldIndex_.clear();
  for (size_t i = 0; i < type->fields.size(); ++i) type->fieldIndex_.emplace(type->fields[i].name, i);
  // Containers get no name entry; they are found through their element types.
  if (type->origin != KvOrigin::Generic) {
    auto& names = byName_[static_cast<size_t>(type->origin)];
    if (!names.emplace(type->fullName, type).second) {
      throw std::logic_error("class described twice: " + type->fullName);
    }
  }
  if (!byCpp_.emplace(type->cppType, type).second) {
    throw std::logic_error("C++ type described twice: " + type->fullName);
  }
  // A remembered answer may be outdated now: a miss can have become a hit, and a name that
  // resolved to an engine type gives way to a new "XDefine." class.
  lookupMemo_.clear();
}

const KvType* KvClassRegistry::Add(std::unique_ptr<KvType> type) {
  if (type->origin == KvOrigin::Generic || type->origin == KvOrigin::Basic) {
    throw std::logic_error("not a class or enumeration: " + type->fullName);
  }
  std::lock_guard lock(mutex_);
  AddLocked(type.get());
  // Growing owned_ moves only the unique_ptrs, not the descriptions, so earlier pointers hold.
  owned_.push_back(std::move(type));
  return owned_.back().get();
}

const KvType* KvClassRegistry::FindByName(std::string_view fullName, KvOrigin origin) const {
  std::lock_guard lock(mutex_);
  auto& names = byName_[static_cast<size_t>(origin)];
  auto it = names.find(std::string(fullName));
  return it == names.end() ? nullptr : it->second;
}

const KvType* KvClassRegistry::FindByCppType(std::type_index type) const {
  std::lock_guard lock(mutex_);
  auto it = byCpp_.find(type);
  return it == byCpp_.end() ? nullptr : it->second;
}

const KvType* KvClassRegistry::Lookup(std::string_view className) const {
  std::lock_guard lock(mutex_);
  std::string key(className);
  if (auto it = lookupMemo_.find(key); it != lookupMemo_.end()) return it->second;
  // Searches without locking: mutex_ is not recursive and is already held, so FindByName cannot be
  // called from here.
  auto find = [this](KvOrigin origin, const std::string& name) -> const KvType* {
    auto& names = byName_[static_cast<size_t>(origin)];
    auto it = names.find(name);
    return it == names.end() ? nullptr : it->second;
  };
  // "int" misses as "XDefine.int" and as an application class "int", then hits the basic type,
  // unless the application describes either name.
  const KvType* found = find(KvOrigin::Application, "XDefine." + key);
  if (!found) found = find(KvOrigin::Application, key);
  if (!found) found = find(KvOrigin::Basic, key);
  if (!found) found = find(KvOrigin::Application, "XState." + key);
  if (!found) found = find(KvOrigin::Engine, key);
  // Misses are remembered too; a registration clears the memo. Bounded so that a stream of
  // unknown names from outside cannot grow it without end.
  if (lookupMemo_.size() > 4096) lookupMemo_.clear();
  // At 4096 entries nothing is cleared and this makes 4097, the most the memo holds; the next new
  // name empties it first.
  lookupMemo_.emplace(std::move(key), found);
  return found;
}

const KvType* KvClassRegistry::FindList(const KvType* element) const {
  std::lock_guard lock(mutex_);
  auto it = lists_.find(element);
  return it == lists_.end() ? nullptr : it->second;
}

const KvType* KvClassRegistry::FindDictionary(const KvType* key, const KvType* value) const {
  std::lock_guard lock(mutex_);
  auto it = dicts_.find(key);
  if (it == dicts_.end()) return nullptr;
  auto jt = it->second.find(value);
  return jt == it->second.end() ? nullptr : jt->second;
}

const KvType* KvClassRegistry::InternList(std::unique_ptr<KvType> type) {
  std::lock_guard lock(mutex_);
  const KvType*& slot = lists_[type->element];  // before `type` is moved into the call
  return InternLocked(slot, std::move(type));
}

const KvType* KvClassRegistry::InternDictionary(std::unique_ptr<KvType> type) {
  std::lock_guard lock(mutex_);
  // Creates a null slot when the pair is new. The reference stays good because InternLocked does
  // not touch dicts_.
  const KvType*& slot = dicts_[type->key][type->element];
  return InternLocked(slot, std::move(type));
}

// One container type per element (and key) type: the first registered stays.
const KvType* KvClassRegistry::InternLocked(const KvType*& slot, std::unique_ptr<KvType> type) {
  // The type passed in is dropped here, so callers must go on with the returned pointer.
  if (slot) {
    if (slot->cppType != type->cppType) {
      throw std::logic_error("two C++ containers for " + type->fullName);
    }
    return slot;
  }
  // Before the slot is set: if this throws, the slot stays null and does not point at a destroyed
  // type.
  AddLocked(type.get());
  slot = type.get();
  owned_.push_back(std::move(type));
  return slot;
}
