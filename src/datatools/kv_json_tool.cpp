#include "datatools/kv_json_tool.h"

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "datatools/json_parse.h"
#include "datatools/kv_color.h"
#include "engine/core/log.h"
#include "engine/io/archive.h"
#include "engine/io/json_depth.h"

using Node = KvJsonTool::Node;

namespace {

// ---- Writing ------------------------------------------------------------------------------

void AppendQuoted(std::string& out, std::string_view s) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + start, i - start);
    start = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
  }
  out.append(s.data() + start, s.size() - start);
  out += '"';
}

template <class I>
void AppendInt(std::string& out, I v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// Shortest text that reads back to the same float (or double), in fixed notation for
// exponents -4..14 and as "1E-15" / "1.5E+20" otherwise. A reader takes a number without
// fraction or exponent for an integer, and one beyond 32 bits for none at all, so a whole
// value outside the 32-bit range is written with its exponent ("3E+09"), and -0 as "-0.0"
// (an integer has no sign of zero).
template <class F>
void AppendReal(std::string& out, F v) {
  if (v == 0 && std::signbit(v)) {
    out += "-0.0";
    return;
  }
  const bool wholeBeyondInt32 =
      std::trunc(v) == v && (v < static_cast<F>(INT32_MIN) || v > static_cast<F>(INT32_MAX));
  char buf[48];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
  bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  size_t e = sci.find('e');
  std::string digits;
  digits.reserve(20);
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  std::string_view exp = sci.substr(e + 1);
  if (exp.front() == '+') exp.remove_prefix(1);
  std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (digits == "0") exponent = 0;

  if (negative) out += '-';
  if (exponent >= -4 && exponent < 15 && !wholeBeyondInt32) {
    if (exponent >= 0) {
      size_t intDigits = static_cast<size_t>(exponent) + 1;
      if (digits.size() <= intDigits) {
        out += digits;
        out.append(intDigits - digits.size(), '0');
      } else {
        out.append(digits, 0, intDigits);
        out += '.';
        out.append(digits, intDigits, std::string::npos);
      }
    } else {
      out += "0.";
      out.append(static_cast<size_t>(-exponent - 1), '0');
      out += digits;
    }
    return;
  }
  out += digits[0];
  if (digits.size() > 1) {
    out += '.';
    out.append(digits, 1, std::string::npos);
  }
  out += 'E';
  out += exponent < 0 ? '-' : '+';
  int mag = exponent < 0 ? -exponent : exponent;
  if (mag < 10) out += '0';
  AppendInt(out, mag);
}

void AppendEnum(std::string& out, const KvEnumValue& e, std::string_view typeName) {
  std::string text = "enum:";
  text += typeName;
  text += ':';
  std::string_view name = e.type->EnumName(e.value);
  if (name.empty()) {
    AppendInt(text, e.value);  // a value without a name reads back as null
  } else {
    text += name;
  }
  AppendQuoted(out, text);
}

bool IsEmptyString(const KvValue& v) {
  auto* s = v.AsString();
  return s && s->empty();
}

struct Writer {
  std::string& out;
  int depth = 0;

  void Name(std::string_view name) {
    if (name.empty()) return;
    AppendQuoted(out, name);
    out += ':';
  }

  void Enter() {
    if (++depth > KvJsonTool::kMaxDepth) {
      throw KvJsonError("object graph nested deeper than " + std::to_string(KvJsonTool::kMaxDepth) +
                        " levels (or cyclic); not written");
    }
  }

  // JSON has no text for NaN and the infinities. Leaving the value out would shift the
  // elements of a list and drop a field without a word, so the whole write fails instead.
  template <class F>
  static void RequireFinite(F v, std::string_view name) {
    if (std::isfinite(v)) return;
    std::string what = std::isnan(v) ? "NaN" : v > 0 ? "infinity" : "-infinity";
    throw KvJsonError("cannot write " + what + (name.empty() ? std::string(" (a list element)") : " in \"" + std::string(name) + "\"") +
                      ": JSON has no text for it; not written");
  }

  // Writes `v` named `name`; false (and nothing written) when the value writes nothing.
  bool Value(const KvValue& v, std::string_view name) {
    switch (v.kind()) {
      case KvValueKind::Null:
        return false;
      case KvValueKind::String: {
        const std::string& s = *v.AsString();
        if (s.empty()) return false;
        Name(name);
        AppendQuoted(out, s);
        return true;
      }
      case KvValueKind::Bool:
        Name(name);
        out += *v.As<bool>() ? "true" : "false";
        return true;
      case KvValueKind::Byte:
        Name(name);
        AppendInt(out, static_cast<int>(*v.As<uint8_t>()));
        return true;
      case KvValueKind::Int32:
        Name(name);
        AppendInt(out, *v.As<int32_t>());
        return true;
      case KvValueKind::Int64:
        Name(name);
        AppendInt(out, *v.As<int64_t>());
        return true;
      case KvValueKind::Float: {
        float f = *v.As<float>();
        RequireFinite(f, name);
        Name(name);
        AppendReal(out, f);
        return true;
      }
      case KvValueKind::Double: {
        double d = *v.As<double>();
        RequireFinite(d, name);
        Name(name);
        AppendReal(out, d);
        return true;
      }
      case KvValueKind::Enum:
        Name(name);
        AppendEnum(out, *v.AsEnum(), v.AsEnum()->type->fullName);
        return true;
      case KvValueKind::Object: {
        const KvObjectRef& o = *v.AsObject();
        if (o.type->kind == KvKind::List) return List(o, name);
        if (o.type->kind == KvKind::Dictionary) return Dict(o, name);
        Name(name);
        Object(v, o.type->fullName);
        return true;
      }
    }
    return false;
  }

  // The fields of an object, each preceded by "," unless it is the first and `leadingComma`
  // is false. Returns whether any was written.
  bool Fields(const KvObjectRef& o, bool leadingComma) {
    bool any = false;
    for (const KvField& f : o.type->fields) {
      if (f.name == "kEpsilon") continue;
      KvValue v = f.get(o.ptr);
      if (v.IsNull() || IsEmptyString(v)) continue;
      size_t mark = out.size();
      if (leadingComma || any) out += ',';
      if (Value(v, f.name)) {
        any = true;
      } else {
        out.resize(mark);
      }
    }
    return any;
  }

  void Object(const KvValue& item, std::string_view className) {
    if (auto* e = item.AsEnum()) {
      AppendEnum(out, *e, className);
      return;
    }
    Enter();
    out += "{\"ClassName\":";
    AppendQuoted(out, className);
    if (auto* o = item.AsObject()) Fields(*o, true);
    out += '}';
    --depth;
  }

  bool List(const KvObjectRef& o, std::string_view name) {
    size_t n = o.type->list->size(o.ptr.get());
    if (n == 0) return false;
    Enter();
    size_t mark = out.size();
    Name(name);
    out += '[';
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
      size_t m = out.size();
      if (any) out += ',';
      if (Value(o.type->list->at(o.ptr, i), {})) {
        any = true;
      } else {
        out.resize(m);
      }
    }
    --depth;
    if (!any) {
      out.resize(mark);
      return false;
    }
    out += ']';
    return true;
  }

  // A key or value of a dictionary entry: always present so that the entry stays valid JSON
  // (an empty string as "", anything else that writes nothing as null).
  void EntryPart(const KvValue& v, std::string_view name) {
    if (IsEmptyString(v)) {
      Name(name);
      out += "\"\"";
    } else if (!Value(v, name)) {
      Name(name);
      out += "null";
    }
  }

  bool Dict(const KvObjectRef& o, std::string_view name) {
    const KvDictOps* ops = o.type->dict;
    size_t n = ops->size(o.ptr.get());
    if (n == 0) return false;
    Enter();
    Name(name);
    out += '[';
    for (size_t i = 0; i < n; ++i) {
      if (i) out += ',';
      out += '{';
      EntryPart(ops->keyAt(o.ptr, i), "KEY");
      out += ',';
      EntryPart(ops->valueAt(o.ptr, i), "VALUE");
      out += '}';
    }
    out += ']';
    --depth;
    return true;
  }
};

// ---- Reading ------------------------------------------------------------------------------

bool IsInt32(const Node& n) { return JsonParse::IsInt32(n); }

const char* NodeKind(const Node& n) {
  if (IsInt32(n)) return "integer";
  if (n.is_number_integer()) return "64-bit integer";
  return n.type_name();
}

const KvType* CreatableClass(const KvType* type) {
  return type && type->kind == KvKind::Class && type->create ? type : nullptr;
}

std::string ClassNameOf(const Node& object) {
  auto it = object.find("ClassName");
  if (it == object.end()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

void CheckTextDepth(std::string_view text) {
  if (!engine::JsonDepthWithin(text, KvJsonTool::kMaxDepth))
    throw KvJsonError("JSON nested deeper than " + std::to_string(KvJsonTool::kMaxDepth) + " levels");
}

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
      if (firstValue.is_string()) valueType = reg.Basic(KvKind::String);
      else if (firstValue.is_number_float()) valueType = reg.Basic(KvKind::Float);
      else if (firstValue.is_boolean()) valueType = reg.Basic(KvKind::Bool);
      else valueType = reg.Basic(KvKind::Int32);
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
      if (k.is_string()) key = KvValue(k.get<std::string>());
      else if (IsInt32(k)) key = KvValue(static_cast<int32_t>(k.get<int64_t>()));
      else throw KvJsonError(std::string("dictionary key is a JSON ") + NodeKind(k) + ", not a string or integer");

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
        case KvAddResult::Added: break;
        case KvAddResult::RepeatedKey: throw KvJsonError("repeated dictionary key " + keyText);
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
    if (IsInt32(first)) kind = KvKind::Int32;
    else if (first.is_number_float()) kind = KvKind::Float;
    else if (first.is_string()) kind = KvKind::String;
    else if (first.is_boolean()) kind = KvKind::Bool;
    else return {};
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

float Member(const Node& n, const char* name, std::string_view className) {
  if (!n.is_object() || !n.contains(name)) {
    throw KvJsonError(std::string(className) + " without member \"" + name + "\"");
  }
  return KvJsonTool::getJsonNum(n[name]);
}

}  // namespace

namespace kv_detail {
bool EnumFromText(const std::string& text, const KvType* type, int64_t& out) {
  if (text.find("enum:") == std::string::npos) return false;
  KvValue v = KvJsonTool::GetEnumValue(text);
  auto* e = v.AsEnum();
  if (!e || e->type != type) return false;
  out = e->value;
  return true;
}
}  // namespace kv_detail

// ---- KvJsonTool -----------------------------------------------------------------------------

std::string KvJsonTool::ToJson(const KvValue& obj) { return AllObjectToJsonString(obj, {}); }

std::string KvJsonTool::AllObjectToJsonString(const KvValue& obj, std::string_view jsonName) {
  std::string out;
  Writer w{out};
  w.Value(obj, jsonName);
  return out;
}

std::string KvJsonTool::ObjectToJson(const KvValue& item, std::string_view jsonName) {
  std::string out;
  Writer w{out};
  w.Object(item, jsonName);
  return out;
}

std::string KvJsonTool::ListObjectToJson(const KvValue& list, std::string_view jsonName) {
  std::string out;
  auto* o = list.AsObject();
  if (!o || o->type->kind != KvKind::List) return out;
  Writer w{out};
  w.List(*o, jsonName);
  return out;
}

std::string KvJsonTool::DictionaryToJson(const KvValue& dict, std::string_view jsonName) {
  std::string out;
  auto* o = dict.AsObject();
  if (!o || o->type->kind != KvKind::Dictionary) return out;
  Writer w{out};
  w.Dict(*o, jsonName);
  return out;
}

std::string KvJsonTool::listToJson(const KvValue& list, std::string_view jsonName) {
  std::string out;
  auto* o = list.AsObject();
  if (!o || o->type->kind != KvKind::List) return out;
  size_t n = o->type->list->size(o->ptr.get());
  if (n == 0) return out;
  std::string name(jsonName);
  if (name.empty()) {
    KvValue first = o->type->list->at(o->ptr, 0);
    name = first.IsNull() ? o->type->element->shortName : first.type()->shortName;
  }
  Writer w{out};
  w.Enter();
  out += '{';
  AppendQuoted(out, name);
  out += ":[";
  for (size_t i = 0; i < n; ++i) {
    if (i) out += ',';
    out += '{';
    KvValue item = o->type->list->at(o->ptr, i);
    if (auto* obj = item.AsObject()) w.Fields(*obj, false);
    out += '}';
  }
  out += "]}";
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
  if (!text) return Node();
  return ReadJson(std::string(text));
}

Node KvJsonTool::ReadJson(const std::string& text) {
  CheckTextDepth(text);
  try {
    return Node::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw KvJsonError(std::string("not JSON: ") + e.what());
  }
}

KvValue KvJsonTool::ToObject(const char* text) {
  if (!text) return {};
  return AllJsonToObject(ReadJson(text));
}

KvValue KvJsonTool::ToObject(const std::string& text) { return AllJsonToObject(ReadJson(text)); }

KvValue KvJsonTool::ToObject(const Node& json) { return AllJsonToObject(json); }

KvValue KvJsonTool::JsonStrToObject(const std::string& stringJson) { return AllJsonToObject(ReadJson(stringJson)); }

KvValue KvJsonTool::ToObjectByPathValue(const char* path) {
  if (!path) {
    engine::Log::Error(" Miss ");
    return {};
  }
  return ToObject(path);
}

KvValue KvJsonTool::ToObjectByPathIOValue(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw KvJsonError("cannot read " + path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    engine::Log::Error(path + " Miss ");
    return {};
  }
  Node node = ReadJson(text);
  if (node.is_null()) {
    engine::Log::Error(path + " Miss ");
    return {};
  }
  return AllJsonToObject(node);
}

void KvJsonTool::CastError(const KvValue& value, const KvType* wanted) {
  throw KvJsonError("read a " + value.type()->fullName + " where a " + wanted->fullName + " was asked for");
}

KvValue KvJsonTool::AllJsonToObject(const Node& value) {
  Reader r;
  return r.Read(value);
}

KvValue KvJsonTool::JsonToObject(const KvValue& obj, const Node& json) {
  auto* o = obj.AsObject();
  if (!o || o->type->kind != KvKind::Class) throw KvJsonError("JsonToObject needs an object to fill");
  Reader r;
  r.Fill(*o, json);
  return obj;
}

KvValue KvJsonTool::JsonToList(const KvValue& list, const Node& json) {
  if (json.is_null()) return {};
  if (json.is_object() && json.size() == 1) return ObjectToList(list, json);
  return list;
}

KvValue KvJsonTool::ObjectToList(const KvValue& list, const Node& json) {
  auto* l = list.AsObject();
  if (!l || l->type->kind != KvKind::List) throw KvJsonError("ObjectToList needs a list");
  const KvType* type = CreatableClass(l->type->element);
  if (!type) throw KvJsonError("ObjectToList needs a list of objects, not " + l->type->fullName);
  if (!json.is_object()) return list;
  Reader r;
  auto addFilled = [&](const Node& fields) {
    KvValue item(type, type->create());
    r.Fill(*item.AsObject(), fields);
    l->type->list->add(l->ptr.get(), std::move(item));
  };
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
  Reader r;
  return r.ReadList(value);
}

KvValue KvJsonTool::getObjectByClassName(std::string_view className, const Node& value, bool bList) {
  auto& reg = KvClassRegistry::Instance();
  bool vector = className.find("Vector3") != std::string_view::npos;
  bool color = !vector && className.find("Color") != std::string_view::npos;
  if (!vector && !color) return {};
  auto one = [&](const Node& n) -> KvValue {
    if (vector) return KvRef(glm::vec3(Member(n, "x", className), Member(n, "y", className), Member(n, "z", className)));
    return KvRef(KvColor{Member(n, "r", className), Member(n, "g", className), Member(n, "b", className),
                         Member(n, "a", className)});
  };
  if (!bList) return one(value);
  if (!value.is_array()) throw KvJsonError(std::string(className) + " list from a JSON " + NodeKind(value));
  const KvType* elementType = vector ? KvTraits<glm::vec3>::Type() : KvTraits<KvColor>::Type();
  const KvType* listType = reg.FindList(elementType);
  KvValue list(listType, listType->create());
  for (const Node& element : value) listType->list->add(list.AsObject()->ptr.get(), one(element));
  return list;
}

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
  if (json.is_number_unsigned()) return static_cast<float>(json.get<uint64_t>());
  if (json.is_number_integer()) return static_cast<float>(json.get<int64_t>());
  return 0.0f;
}

KvValue KvJsonTool::CreateGeneric(Generic generic, std::initializer_list<const KvType*> innerType) {
  auto& reg = KvClassRegistry::Instance();
  const KvType* type = nullptr;
  std::vector<const KvType*> inner(innerType);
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
  if (childKey.is_string()) key = KvValue(childKey.get<std::string>());
  else if (IsInt32(childKey)) key = KvValue(static_cast<int32_t>(childKey.get<int64_t>()));
  else throw KvJsonError(std::string("dictionary key is a JSON ") + NodeKind(childKey) + ", not a string or integer");
  switch (d->type->dict->add(d->ptr.get(), std::move(key), std::move(childObj))) {
    case KvAddResult::Added: return;
    case KvAddResult::RepeatedKey: throw KvJsonError("repeated dictionary key " + childKey.dump());
    case KvAddResult::WrongType: throw KvJsonError("entry " + childKey.dump() + " does not fit " + d->type->fullName);
  }
}

std::string KvJsonTool::getClassString(const KvValue& obj, std::string_view member, const Node& value) {
  auto* o = obj.AsObject();
  if (!o || !(value.is_number() || value.is_string() || value.is_boolean())) return {};
  const KvField* f = o->type->FindField(member);
  if (!f || !f->set) return {};
  Reader r;
  const KvType* ft = f->type();
  KvValue v = ft->kind == KvKind::Float && value.is_number() ? KvValue(getJsonNum(value)) : r.ForField(ft, value);
  if (v.IsNull() && value.is_string()) v = KvValue(value.get<std::string>());  // keep the text itself
  if (v.IsNull() || !f->set(o->ptr.get(), std::move(v))) {
    throw KvJsonError("JSON " + std::string(NodeKind(value)) + " cannot be stored in " + o->type->fullName + "." +
                      f->name);
  }
  return {};
}
