#include "datatools/kv_json_reader.h"

#include <nlohmann/json.hpp>

#include "datatools/json_parse.h"
#include "datatools/kv_json_tool.h"
#include "engine/io/json_depth.h"

namespace kv_json {

namespace {

bool IsInt32(const Node& n) { return JsonParse::IsInt32(n); }

std::string ClassNameOf(const Node& object) {
  auto it = object.find("ClassName");
  if (it == object.end()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

const char* NodeKind(const Node& n) {
  if (IsInt32(n)) return "integer";
  if (n.is_number_integer()) return "64-bit integer";
  return n.type_name();
}

const KvType* CreatableClass(const KvType* type) {
  return type && type->kind == KvKind::Class && type->create ? type : nullptr;
}

void CheckTextDepth(std::string_view text) {
  if (!engine::JsonDepthWithin(text, KvJsonTool::kMaxDepth))
    throw KvJsonError("JSON nested deeper than " + std::to_string(KvJsonTool::kMaxDepth) + " levels");
}

float Member(const Node& n, const char* name, std::string_view className) {
  if (!n.is_object() || !n.contains(name)) {
    throw KvJsonError(std::string(className) + " without member \"" + name + "\"");
  }
  return KvJsonTool::getJsonNum(n[name]);
}

namespace {

struct Reader {
  int depth = 0;

  struct Guard {
    Reader& r;
    explicit Guard(Reader& reader) : r(reader) {
      if (++r.depth > KvJsonTool::kMaxDepth) {
        throw KvJsonError("JSON nested deeper than " + std::to_string(KvJsonTool::kMaxDepth) + " levels");
      }
    }
    ~Guard() { --r.depth; }
  };

  KvValue Read(const Node& n) {
    switch (n.type()) {
      case Node::value_t::null:
        return {};
      case Node::value_t::number_integer:
      case Node::value_t::number_unsigned:
        if (IsInt32(n)) return KvValue(static_cast<int32_t>(n.get<int64_t>()));
        return {};
      case Node::value_t::number_float:
        return KvValue(static_cast<float>(n.get<double>()));
      case Node::value_t::boolean:
        return KvValue(n.get<bool>());
      case Node::value_t::string: {
        const auto& s = n.get_ref<const std::string&>();
        if (s.find("enum:") != std::string::npos) return KvJsonTool::GetEnumValue(s);
        return KvValue(s);
      }
      case Node::value_t::object:
        return ReadObject(n);
      case Node::value_t::array: {
        if (n.empty()) return {};
        const Node& first = n.front();
        if (first.is_object() && first.contains("KEY") && first.contains("VALUE")) return ReadDict(n);
        return ReadList(n);
      }
      default:
        return {};
    }
  }

  KvValue ReadObject(const Node& n) {
    Guard guard(*this);
    if (!n.contains("ClassName")) return {};
    std::string name = ClassNameOf(n);
    if (const KvType* type = CreatableClass(KvJsonTool::getTypeByString(name))) {
      KvValue obj(type, type->create());
      Fill(*obj.AsObject(), n);
      return obj;
    }
    return KvJsonTool::getObjectByClassName(name, n, false);
  }

  // A value for a field of type `ft`: doubles and 64-bit integers are taken from the node
  // at full width (the general reading gives 32-bit floats and integers).
  KvValue ForField(const KvType* ft, const Node& member) {
    if (ft->kind == KvKind::Double && member.is_number()) return KvValue(member.get<double>());
    if (ft->kind == KvKind::Int64 && member.is_number_integer() &&
        (!member.is_number_unsigned() || member.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX))) {
      return KvValue(member.get<int64_t>());
    }
    return Read(member);
  }

  void Fill(const KvObjectRef& obj, const Node& json) {
    if (!json.is_object()) {
      throw KvJsonError("cannot fill " + obj.type->fullName + " from a JSON " + NodeKind(json));
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
      const KvField* f = obj.type->FindInstanceField(it.key());
      if (!f) continue;
      KvValue v = ForField(f->type(), it.value());
      if (v.IsNull()) continue;
      const KvType* vt = v.type();
      if (!f->set(obj.ptr.get(), std::move(v))) {
        throw KvJsonError("member \"" + it.key() + "\" (" + vt->fullName + ") cannot be stored in " +
                          obj.type->fullName + "." + f->name + " (" + f->type()->fullName + ")");
      }
    }
  }

  static const KvType* FoundClassOf(const Node& n) {
    if (!n.is_object() || !n.contains("ClassName")) return nullptr;
    return CreatableClass(KvJsonTool::getTypeByString(ClassNameOf(n)));
  }

  KvValue ReadDict(const Node& n) {
    Guard guard(*this);
    auto& reg = KvClassRegistry::Instance();
    const Node& first = n.front();
    const KvType* keyType = reg.Basic(first["KEY"].is_string() ? KvKind::String : KvKind::Int32);
    const Node& firstValue = first["VALUE"];
    const KvType* valueType = FoundClassOf(firstValue);
    if (!valueType) {
      if (firstValue.is_string())
        valueType = reg.Basic(KvKind::String);
      else if (firstValue.is_number_float())
        valueType = reg.Basic(KvKind::Float);
      else if (firstValue.is_boolean())
        valueType = reg.Basic(KvKind::Bool);
      else
        valueType = reg.Basic(KvKind::Int32);
      // Integers and fractions mixed: floats, so that a dictionary of floats whose first value
      // happens to be whole reads back.
      if (valueType->kind == KvKind::Int32 && IsInt32(firstValue)) {
        for (const Node& entry : n) {
          if (entry.is_object() && entry.contains("VALUE") && entry["VALUE"].is_number_float()) {
            valueType = reg.Basic(KvKind::Float);
            break;
          }
        }
      }
    }
    const KvType* dictType = reg.FindDictionary(keyType, valueType);
    if (!dictType) throw KvJsonError("no dictionary type for " + keyType->fullName + " to " + valueType->fullName);
    KvValue dict(dictType, dictType->create());
    const KvObjectRef& d = *dict.AsObject();
    for (const Node& entry : n) {
      if (!entry.is_object() || !entry.contains("KEY") || !entry.contains("VALUE")) {
        throw KvJsonError("dictionary entry without \"KEY\" and \"VALUE\"");
      }
      const Node& k = entry["KEY"];
      KvValue key;
      if (k.is_string())
        key = KvValue(k.get<std::string>());
      else if (IsInt32(k))
        key = KvValue(static_cast<int32_t>(k.get<int64_t>()));
      else
        throw KvJsonError(std::string("dictionary key is a JSON ") + NodeKind(k) + ", not a string or integer");

      const Node& v = entry["VALUE"];
      KvValue value;
      if (v.is_object()) {
        if (FoundClassOf(v)) value = ReadObject(v);
      } else if (IsInt32(v)) {
        value = KvValue(static_cast<int32_t>(v.get<int64_t>()));
      } else if (v.is_number_float()) {
        value = KvValue(static_cast<float>(v.get<double>()));
      } else if (v.is_string()) {
        value = KvValue(v.get<std::string>());
      } else if (v.is_boolean()) {
        value = KvValue(v.get<bool>());
      }
      if (value.IsNull()) continue;  // other values, and objects of unknown classes
      std::string keyText = k.dump();
      switch (dictType->dict->add(d.ptr.get(), std::move(key), std::move(value))) {
        case KvAddResult::Added:
          break;
        case KvAddResult::RepeatedKey:
          throw KvJsonError("repeated dictionary key " + keyText);
        case KvAddResult::WrongType:
          throw KvJsonError("dictionary entry " + keyText + " does not fit " + dictType->fullName);
      }
    }
    return dict;
  }

  KvValue ReadList(const Node& n) {
    Guard guard(*this);
    auto& reg = KvClassRegistry::Instance();
    const Node& first = n.front();
    if (first.is_object()) {
      if (!first.contains("ClassName")) return {};
      std::string name = ClassNameOf(first);
      const KvType* type = CreatableClass(KvJsonTool::getTypeByString(name));
      if (!type) return KvJsonTool::getObjectByClassName(name, n, true);
      const KvType* listType = reg.FindList(type);
      if (!listType) throw KvJsonError("no list type for " + type->fullName);
      KvValue list(listType, listType->create());
      const KvObjectRef& l = *list.AsObject();
      for (const Node& element : n) {
        KvValue item(type, type->create());
        Fill(*item.AsObject(), element);
        listType->list->add(l.ptr.get(), std::move(item));
      }
      return list;
    }

    KvKind kind;
    if (IsInt32(first))
      kind = KvKind::Int32;
    else if (first.is_number_float())
      kind = KvKind::Float;
    else if (first.is_string())
      kind = KvKind::String;
    else if (first.is_boolean())
      kind = KvKind::Bool;
    else
      return {};
    if (kind == KvKind::Int32) {
      // Whole numbers first and fractions later: a list of floats (a float list whose first
      // element is whole is written that way).
      for (const Node& element : n) {
        if (element.is_number_float()) {
          kind = KvKind::Float;
          break;
        }
      }
    }
    const KvType* listType = reg.FindList(reg.Basic(kind));
    KvValue list(listType, listType->create());
    const KvObjectRef& l = *list.AsObject();
    size_t index = 0;
    for (const Node& element : n) {
      KvValue item;
      switch (kind) {
        case KvKind::Int32:
          if (IsInt32(element)) item = KvValue(static_cast<int32_t>(element.get<int64_t>()));
          break;
        case KvKind::Float:
          if (element.is_number()) item = KvValue(static_cast<float>(element.get<double>()));
          break;
        case KvKind::String:
          if (element.is_string()) item = KvValue(element.get<std::string>());
          break;
        default:
          if (element.is_boolean()) item = KvValue(element.get<bool>());
          break;
      }
      if (item.IsNull()) {
        throw KvJsonError("array element " + std::to_string(index) + " is a JSON " + NodeKind(element) +
                          " in a list of " + listType->element->fullName);
      }
      listType->list->add(l.ptr.get(), std::move(item));
      ++index;
    }
    return list;
  }
};

}  // namespace

KvValue ReadValue(const Node& n) {
  Reader r;
  return r.Read(n);
}

KvValue ReadList(const Node& n) {
  Reader r;
  return r.ReadList(n);
}

void FillObject(const KvObjectRef& obj, const Node& json) {
  Reader r;
  r.Fill(obj, json);
}

KvValue ReadForField(const KvType* fieldType, const Node& member) {
  Reader r;
  return r.ForField(fieldType, member);
}

}  // namespace kv_json
