#include "datatools/kv_json_tool.h"

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "datatools/json_parse.h"
#include "datatools/kv_color.h"
#include "datatools/kv_json_reader.h"
#include "datatools/kv_json_writer.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/json_text.h"

using Node = KvJsonTool::Node;

namespace kv_detail {
// Succeeds only when the text resolves to a value of exactly `type`. On failure `out` is left as
// it was. The search for "enum:" is a cheap filter that spares ordinary strings the registry
// lookup in GetEnumValue.
bool EnumFromText(const std::string& text, const KvType* type, int64_t& out) {
  if (text.find("enum:") == std::string::npos) return false;
  KvValue v = KvJsonTool::GetEnumValue(text);
  auto* e = v.AsEnum();
  if (!e || e->type != type) return false;
  out = e->value;
  return true;
}
}  // namespace kv_detail

// ---- KvJsonTool: the facade over the writer and the reader ----------------------------------

std::string KvJsonTool::ToJson(const KvValue& obj) { return AllObjectToJsonString(obj, {}); }

// The writer's bool can be dropped: when it is false nothing was appended, so the empty string
// already tells the caller.
std::string KvJsonTool::AllObjectToJsonString(const KvValue& obj, std::string_view jsonName) {
  std::string out;
  kv_json::WriteValue(out, obj, jsonName);
  return out;
}

std::string KvJsonTool::ObjectToJson(const KvValue& item, std::string_view jsonName) {
  std::string out;
  kv_json::WriteObject(out, item, jsonName);
  return out;
}

std::string KvJsonTool::ListObjectToJson(const KvValue& list, std::string_view jsonName) {
  std::string out;
  auto* o = list.AsObject();
  // WriteList goes straight to type->list without looking at the kind, so a null value or another
  // kind has to be turned away here.
  if (!o || o->type->kind != KvKind::List) return out;
  kv_json::WriteList(out, *o, jsonName);
  return out;
}

std::string KvJsonTool::DictionaryToJson(const KvValue& dict, std::string_view jsonName) {
  std::string out;
  auto* o = dict.AsObject();
  if (!o || o->type->kind != KvKind::Dictionary) return out;
  kv_json::WriteDict(out, *o, jsonName);
  return out;
}

std::string KvJsonTool::listToJson(const KvValue& list, std::string_view jsonName) {
  std::string out;
  auto* o = list.AsObject();
  if (!o || o->type->kind != KvKind::List) return out;
  kv_json::WriteTable(out, *o, jsonName);
  return out;
}

bool KvJsonTool::isList(const KvValue& obj) {
  auto* o = obj.AsObject();
  return o && o->type->kind == KvKind::List;
}

bool KvJsonTool::isDictionary(const KvValue& obj) {
  auto* o = obj.AsObject();
  return o && o->type->kind == KvKind::Dictionary;
}

void KvJsonTool::SaveJson(std::string_view test, const std::string& path) {
  std::string error;
  if (!engine::WriteFileAtomic(path, test, &error)) throw KvJsonError(error);
}

Node KvJsonTool::ReadJson(const char* text) {
  // Constructing a std::string from a null pointer is undefined, so null must be caught before the
  // other overload is called.
  if (!text) return Node();
  return ReadJson(std::string(text));
}

Node KvJsonTool::ReadJson(const std::string& text) {
  if (engine::JsonDom dom(text); dom.ok()) return engine::JsonTree<Node>(dom);
  return kv_json::ModelTree(text);
}

KvValue KvJsonTool::ToObject(const char* text) {
  if (!text) return {};
  return ToObject(std::string(text));
}

KvValue KvJsonTool::ToObject(const std::string& text) { return kv_json::ReadText(text).value_or(KvValue()); }

KvValue KvJsonTool::ToObject(const Node& json) { return AllJsonToObject(json); }

KvValue KvJsonTool::JsonStrToObject(const std::string& stringJson) { return ToObject(stringJson); }

KvValue KvJsonTool::ToObjectByPathValue(const char* path) {
  if (!path) {
    engine::Log::Error(" Miss ");
    return {};
  }
  // The argument is a const char*, so this picks the overload that parses it as JSON text; no file
  // is opened.
  return ToObject(path);
}

KvValue KvJsonTool::ToObjectByPathIOValue(const std::string& path) {
  std::string text, error;
  if (!engine::ReadFile(path, text, &error)) throw KvJsonError(error);
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    engine::Log::Error(path + " Miss ");
    return {};
  }
  std::optional<KvValue> value = kv_json::ReadText(text);
  if (!value) {
    engine::Log::Error(path + " Miss ");
    return {};
  }
  return *value;
}

// Cast returns early for a null value, so the value named in the message is one that is present
// but of another type.
void KvJsonTool::CastError(const KvValue& value, const KvType* wanted) {
  throw KvJsonError("read a " + value.type()->fullName + " where a " + wanted->fullName + " was asked for");
}

KvValue KvJsonTool::AllJsonToObject(const Node& value) { return kv_json::ReadValue(value); }

KvValue KvJsonTool::JsonToObject(const KvValue& obj, const Node& json) {
  auto* o = obj.AsObject();
  if (!o || o->type->kind != KvKind::Class) throw KvJsonError("JsonToObject needs an object to fill");
  kv_json::FillObject(*o, json);
  return obj;
}

// Only an object with exactly one member is taken as a table, the shape listToJson writes.
// Anything else except null, such as {"a":[],"b":[]} or a bare array, gives the list back
// unchanged.
KvValue KvJsonTool::JsonToList(const KvValue& list, const Node& json) {
  if (json.is_null()) return {};
  if (json.is_object() && json.size() == 1) return ObjectToList(list, json);
  return list;
}

KvValue KvJsonTool::ObjectToList(const KvValue& list, const Node& json) {
  auto* l = list.AsObject();
  if (!l || l->type->kind != KvKind::List) throw KvJsonError("ObjectToList needs a list");
  const KvType* type = kv_json::CreatableClass(l->type->element);
  if (!type) throw KvJsonError("ObjectToList needs a list of objects, not " + l->type->fullName);
  if (!json.is_object()) return list;
  // The object is filled before it is added, so when FillObject throws, the list does not receive
  // a half-filled element. Elements added earlier in the same call stay in the list.
  auto addFilled = [&](const Node& fields) {
    KvValue item(type, type->create());
    kv_json::FillObject(*item.AsObject(), fields);
    l->type->list->add(l->ptr.get(), std::move(item));
  };
  // Member names are ignored. An object value adds one element and an array adds one for each of
  // its entries, so {"a":{},"b":[{},{}]} adds three; numbers, strings and other values are passed
  // over.
  for (auto it = json.begin(); it != json.end(); ++it) {
    if (it->is_object()) {
      addFilled(*it);
    } else if (it->is_array()) {
      for (const Node& element : *it) addFilled(element);
    }
  }
  return list;
}

KvValue KvJsonTool::getObjectByArrayJson(const Node& value) {
  if (!value.is_array() || value.empty()) return {};
  return kv_json::ReadList(value);
}

KvValue KvJsonTool::getObjectByClassName(std::string_view className, const Node& value, bool bList) {
  return kv_json::ObjectByClassName(className, value, bList);
}

// Splits at the first and the last colon, so "enum:Shape:Round" gives the type "Shape" and the
// name "Round", and a type name may itself contain colons. The text before the first colon is not
// checked. With fewer than two colons, an unknown type or an unknown name the result is null, not
// an exception.
KvValue KvJsonTool::GetEnumValue(std::string_view ParamType) {
  size_t first = ParamType.find(':');
  size_t last = ParamType.rfind(':');
  if (first == std::string_view::npos || first == last) return {};
  std::string_view typeName = ParamType.substr(first + 1, last - first - 1);
  std::string_view valueName = ParamType.substr(last + 1);
  const KvType* type = getTypeByString(typeName);
  if (!type || type->kind != KvKind::Enum) return {};
  auto value = type->EnumValue(valueName);
  if (!value) return {};
  return KvValue(KvEnumValue{type, *value});
}

const KvType* KvJsonTool::getTypeByString(std::string_view className) {
  return KvClassRegistry::Instance().Lookup(className);
}

float KvJsonTool::getJsonNum(const Node& json) {
  if (json.is_number_float()) return static_cast<float>(json.get<double>());
  // The order matters: is_number_integer is also true for unsigned nodes, and reading one above
  // the int64_t range as signed would give a wrong value. Large integers lose precision in the
  // float, and a node that is not a number gives 0.
  if (json.is_number_unsigned()) return static_cast<float>(json.get<uint64_t>());
  if (json.is_number_integer()) return static_cast<float>(json.get<int64_t>());
  return 0.0f;
}

KvValue KvJsonTool::CreateGeneric(Generic generic, std::initializer_list<const KvType*> innerType) {
  auto& reg = KvClassRegistry::Instance();
  const KvType* type = nullptr;
  std::vector<const KvType*> inner(innerType);
  // A null inner type fails these tests and ends in the final throw, so the registry is asked only
  // about types that exist.
  if (generic == Generic::List && inner.size() == 1 && inner[0]) {
    type = reg.FindList(inner[0]);
    if (!type) throw KvJsonError("no list type for " + inner[0]->fullName);
  } else if (generic == Generic::Dictionary && inner.size() == 2 && inner[0] && inner[1]) {
    type = reg.FindDictionary(inner[0], inner[1]);
    if (!type) throw KvJsonError("no dictionary type for " + inner[0]->fullName + " to " + inner[1]->fullName);
  } else {
    throw KvJsonError("CreateGeneric: a list takes one type, a dictionary two");
  }
  return KvValue(type, type->create());
}

void KvJsonTool::AddDictionaryItem(const KvValue& childList, const Node& childKey, KvValue childObj) {
  auto* d = childList.AsObject();
  if (!d || d->type->kind != KvKind::Dictionary) throw KvJsonError("AddDictionaryItem needs a dictionary");
  KvValue key;
  if (childKey.is_string())
    key = KvValue(childKey.get<std::string>());
  else if (JsonParse::IsInt32(childKey))
    key = KvValue(static_cast<int32_t>(childKey.get<int64_t>()));
  else
    throw KvJsonError(std::string("dictionary key is a JSON ") + kv_json::NodeKind(childKey) +
                      ", not a string or integer");
  switch (d->type->dict->add(d->ptr.get(), std::move(key), std::move(childObj))) {
    case KvAddResult::Added:
      return;
    case KvAddResult::RepeatedKey:
      throw KvJsonError("repeated dictionary key " + childKey.dump());
    case KvAddResult::WrongType:
      throw KvJsonError("entry " + childKey.dump() + " does not fit " + d->type->fullName);
  }
}

std::string KvJsonTool::getClassString(const KvValue& obj, std::string_view member, const Node& value) {
  auto* o = obj.AsObject();
  if (!o || !(value.is_number() || value.is_string() || value.is_boolean())) return {};
  const KvField* f = o->type->FindField(member);
  if (!f || !f->set) return {};
  const KvType* ft = f->type();
  KvValue v =
      ft->kind == KvKind::Float && value.is_number() ? KvValue(getJsonNum(value)) : kv_json::ReadForField(ft, value);
  if (v.IsNull() && value.is_string()) v = KvValue(value.get<std::string>());  // keep the text itself
  if (v.IsNull() || !f->set(o->ptr.get(), std::move(v))) {
    throw KvJsonError("JSON " + std::string(kv_json::NodeKind(value)) + " cannot be stored in " + o->type->fullName +
                      "." + f->name);
  }
  return {};
}
