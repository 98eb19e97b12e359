/*
 * Builds described C++ objects, lists and dictionaries from JSON, choosing their types from the
 * JSON itself and the class registry, so classes must be registered before their JSON is read.
 * Read() dispatches on a node's kind to ReadObject, ReadDict or ReadList; Fill() stores members
 * into an existing object through ForField(), which leads back to Read(), so nesting is followed
 * by recursion. A null KvValue means that the JSON gave nothing to store, while KvJsonError ends
 * the whole read. The functions at the end start a new Reader for each call; ReadText prefers
 * simdjson's tree and falls back to nlohmann's.
 */
#include "datatools/kv_json_reader.h"

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "datatools/kv_color.h"
#include "datatools/kv_json_nodes.h"
#include "datatools/kv_json_tool.h"
#include "engine/io/json_depth.h"
#include "engine/io/json_text.h"

namespace kv_json {

// Null for an unknown name, a type that is not a class, or a class without a create function, so
// callers test one pointer before calling create().
const KvType* CreatableClass(const KvType* type) {
  return type && type->kind == KvKind::Class && type->create ? type : nullptr;
}

void CheckTextDepth(std::string_view text) {
  if (!engine::JsonDepthWithin(text, KvJsonTool::kMaxDepth))
    throw KvJsonError("JSON nested deeper than " + std::to_string(KvJsonTool::kMaxDepth) + " levels");
}

// Depth and NUL bytes are checked before parsing, and nlohmann's exceptions become KvJsonError, so
// these failures reach the caller as one error type.
Node ModelTree(std::string_view text) {
  CheckTextDepth(text);
  if (std::string nul = engine::NulByteProblem(text); !nul.empty()) throw KvJsonError("not JSON: " + nul);
  try {
    return Node::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw KvJsonError(std::string("not JSON: ") + e.what());
  }
}

namespace {

// Empty when the member is missing. A name that is not a string is given as its JSON text, so 5
// becomes "5" and goes through the ordinary type lookup.
template <class N>
std::string ClassNameOf(const N& object) {
  auto name = object.Find("ClassName");
  if (!name) return {};
  return name->Kind() == JsonKind::String ? std::string(name->String()) : name->Dump();
}

// Splits integers by range for the messages: 2147483647 is "integer", 2147483648 is "64-bit
// integer", and 1.5 falls through to "number".
template <class N>
const char* KindOf(const N& n) {
  if (n.Int32()) return "integer";
  if (n.Kind() == JsonKind::Integer) return "64-bit integer";
  return n.TypeName();
}

template <class N>
float NumberOf(const N& n) {
  const JsonKind k = n.Kind();
  return k == JsonKind::Integer || k == JsonKind::Float ? static_cast<float>(n.Double()) : 0.0f;
}

// A missing member is an error, but one that is present and not a number counts as 0 through
// NumberOf: {"x":"1"} gives x = 0.
template <class N>
float MemberOf(const N& n, const char* name, std::string_view className) {
  std::optional<N> m;
  if (n.Kind() == JsonKind::Object) m = n.Find(name);
  if (!m) throw KvJsonError(std::string(className) + " without member \"" + name + "\"");
  return NumberOf(*m);
}

// Objects of the engine's value types, by the "Vector3" / "Color" rule of their class name.
template <class N>
KvValue ByClassName(std::string_view className, const N& value, bool bList) {
  auto& reg = KvClassRegistry::Instance();
  // A substring test, so a longer name containing the word matches too. Vector3 wins when both
  // words occur; with neither, the result is a null value.
  bool vector = className.find("Vector3") != std::string_view::npos;
  bool color = !vector && className.find("Color") != std::string_view::npos;
  if (!vector && !color) return {};
  auto one = [&](const N& n) -> KvValue {
    if (vector)
      return KvRef(glm::vec3(MemberOf(n, "x", className), MemberOf(n, "y", className), MemberOf(n, "z", className)));
    return KvRef(KvColor{MemberOf(n, "r", className), MemberOf(n, "g", className), MemberOf(n, "b", className),
                         MemberOf(n, "a", className)});
  };
  if (!bList) return one(value);
  if (value.Kind() != JsonKind::Array) throw KvJsonError(std::string(className) + " list from a JSON " + KindOf(value));
  const KvType* elementType = vector ? KvTraits<glm::vec3>::Type() : KvTraits<KvColor>::Type();
  // Register() interns a class's list type along with the class, so once Type() has found the
  // element type its list can be looked up as well.
  const KvType* listType = reg.FindList(elementType);
  KvValue list(listType, listType->create());
  // The one className applies to the whole list; an element's own "ClassName" is not consulted.
  value.ForEachElement([&](const N& element) { listType->list->add(list.AsObject()->ptr.get(), one(element)); });
  return list;
}

// depth counts the ReadObject, ReadDict and ReadList calls in progress. The limit is needed here
// as well as in CheckTextDepth, because trees handed in as nodes do not pass through that check in
// this code.
template <class N>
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

  KvValue Read(const N& n) {
    switch (n.Kind()) {
      case JsonKind::Null:
        return {};
      case JsonKind::Integer:
        if (auto v = n.Int32()) return KvValue(*v);
        // 3000000000 does not fit and reads as null; for 64-bit and double fields ForField takes
        // it before it gets here.
        return {};
      case JsonKind::Float:
        return KvValue(static_cast<float>(n.Double()));
      case JsonKind::Bool:
        return KvValue(n.Bool());
      case JsonKind::String: {
        const std::string_view s = n.String();
        // The mark may stand anywhere in the text, not only at its start.
        if (s.find("enum:") != std::string_view::npos) return KvJsonTool::GetEnumValue(s);
        return KvValue(std::string(s));
      }
      case JsonKind::Object:
        return ReadObject(n);
      case JsonKind::Array: {
        // An empty array has no element to infer a type from, so it reads as null and Fill leaves
        // the field as it was.
        if (n.Empty()) return {};
        const N first = n.Front();
        // The first element alone decides between dictionary and list.
        if (first.Kind() == JsonKind::Object && first.Find("KEY") && first.Find("VALUE")) return ReadDict(n);
        return ReadList(n);
      }
    }
    return {};
  }

  KvValue ReadObject(const N& n) {
    Guard guard(*this);
    if (!n.Find("ClassName")) return {};
    std::string name = ClassNameOf(n);
    // A registered class comes before the name rule of ByClassName, which is only the fallback.
    if (const KvType* type = CreatableClass(KvJsonTool::getTypeByString(name))) {
      KvValue obj(type, type->create());
      Fill(*obj.AsObject(), n);
      return obj;
    }
    return ByClassName(name, n, false);
  }

  // A value for a field of type `ft`: doubles and 64-bit integers are taken from the node
  // at full width (the general reading gives 32-bit floats and integers).
  KvValue ForField(const KvType* ft, const N& member) {
    // Through Read, 0.1 would reach a double field as the nearest float, about 0.100000001, and
    // 3000000000 would be dropped. A fraction meant for a 64-bit field still goes to Read, and the
    // field's set then refuses the float.
    const JsonKind k = member.Kind();
    if (ft->kind == KvKind::Double && (k == JsonKind::Integer || k == JsonKind::Float)) return KvValue(member.Double());
    if (ft->kind == KvKind::Int64)
      if (auto v = member.Int64()) return KvValue(*v);
    return Read(member);
  }

  // Members without a matching field are ignored, and a null value keeps what the field held, so
  // the JSON may be partial. Members are stored one by one: when one throws, those before it are
  // already in the object.
  void Fill(const KvObjectRef& obj, const N& json) {
    if (json.Kind() != JsonKind::Object) {
      throw KvJsonError("cannot fill " + obj.type->fullName + " from a JSON " + KindOf(json));
    }
    json.ForEachMember([&](std::string_view key, const N& member) {
      const KvField* f = obj.type->FindInstanceField(key);
      if (!f) return;
      KvValue v = ForField(f->type(), member);
      if (v.IsNull()) return;
      // Taken before v is moved into set(), because the error message needs it afterwards.
      const KvType* vt = v.type();
      if (!f->set(obj.ptr.get(), std::move(v))) {
        throw KvJsonError("member \"" + std::string(key) + "\" (" + vt->fullName + ") cannot be stored in " +
                          obj.type->fullName + "." + f->name + " (" + f->type()->fullName + ")");
      }
    });
  }

  static const KvType* FoundClassOf(const N& n) {
    // The kind is tested first because FastNode::Find needs an object.
    if (n.Kind() != JsonKind::Object || !n.Find("ClassName")) return nullptr;
    return CreatableClass(KvJsonTool::getTypeByString(ClassNameOf(n)));
  }

  // n must be a non-empty array whose first entry has "KEY" and "VALUE", as Read has checked,
  // since both are dereferenced here. That entry fixes the key and value types, and later entries
  // must convert to them.
  KvValue ReadDict(const N& n) {
    Guard guard(*this);
    auto& reg = KvClassRegistry::Instance();
    const N first = n.Front();
    // A first key that is neither string nor integer, such as 1.5, picks Int32 here and is
    // rejected in the loop below.
    const KvType* keyType = reg.Basic(first.Find("KEY")->Kind() == JsonKind::String ? KvKind::String : KvKind::Int32);
    const N firstValue = *first.Find("VALUE");
    const KvType* valueType = FoundClassOf(firstValue);
    if (!valueType) {
      switch (firstValue.Kind()) {
        case JsonKind::String:
          valueType = reg.Basic(KvKind::String);
          break;
        case JsonKind::Float:
          valueType = reg.Basic(KvKind::Float);
          break;
        case JsonKind::Bool:
          valueType = reg.Basic(KvKind::Bool);
          break;
        default:
          valueType = reg.Basic(KvKind::Int32);
      }
      // Integers and fractions mixed: floats, so that a dictionary of floats whose first value
      // happens to be whole reads back.
      if (valueType->kind == KvKind::Int32 && firstValue.Int32()) {
        bool fractions = false;
        n.ForEachElement([&](const N& entry) {
          if (fractions || entry.Kind() != JsonKind::Object) return;
          auto v = entry.Find("VALUE");
          fractions = v && v->Kind() == JsonKind::Float;
        });
        // Values 1 and 2.5 give a float dictionary: the 1 is still boxed as an int32 below, and
        // add() converts it to 1.0f.
        if (fractions) valueType = reg.Basic(KvKind::Float);
      }
    }
    const KvType* dictType = reg.FindDictionary(keyType, valueType);
    if (!dictType) throw KvJsonError("no dictionary type for " + keyType->fullName + " to " + valueType->fullName);
    KvValue dict(dictType, dictType->create());
    const KvObjectRef& d = *dict.AsObject();
    n.ForEachElement([&](const N& entry) {
      std::optional<N> k, v;
      if (entry.Kind() == JsonKind::Object) {
        k = entry.Find("KEY");
        v = entry.Find("VALUE");
      }
      if (!k || !v) throw KvJsonError("dictionary entry without \"KEY\" and \"VALUE\"");
      KvValue key;
      if (k->Kind() == JsonKind::String)
        key = KvValue(std::string(k->String()));
      else if (auto i = k->Int32())
        key = KvValue(*i);
      else
        throw KvJsonError(std::string("dictionary key is a JSON ") + KindOf(*k) + ", not a string or integer");

      KvValue value;
      switch (v->Kind()) {
        case JsonKind::Object:
          if (FoundClassOf(*v)) value = ReadObject(*v);
          break;
        case JsonKind::Integer:
          if (auto i = v->Int32()) value = KvValue(*i);
          break;
        case JsonKind::Float:
          value = KvValue(static_cast<float>(v->Double()));
          break;
        case JsonKind::String:
          // Kept as text even with "enum:" in it; a dictionary field of enumerations converts the
          // texts entry by entry when it is set.
          value = KvValue(std::string(v->String()));
          break;
        case JsonKind::Bool:
          value = KvValue(v->Bool());
          break;
        default:
          break;
      }
      // The key has been checked by now but not added, so a skipped entry does not count towards
      // repeated keys.
      if (value.IsNull()) return;  // other values, and objects of unknown classes
      // key and value are moved away here, so the messages quote the node k instead. A class value
      // must have exactly the first entry's class, otherwise the result is WrongType.
      switch (dictType->dict->add(d.ptr.get(), std::move(key), std::move(value))) {
        case KvAddResult::Added:
          break;
        case KvAddResult::RepeatedKey:
          throw KvJsonError("repeated dictionary key " + k->Dump());
        case KvAddResult::WrongType:
          throw KvJsonError("dictionary entry " + k->Dump() + " does not fit " + dictType->fullName);
      }
    });
    return dict;
  }

  // n must not be empty. The first element fixes the element type, and a later element that gives
  // no usable value throws, where ReadDict would leave the entry out.
  KvValue ReadList(const N& n) {
    Guard guard(*this);
    auto& reg = KvClassRegistry::Instance();
    const N first = n.Front();
    if (first.Kind() == JsonKind::Object) {
      if (!first.Find("ClassName")) return {};
      std::string name = ClassNameOf(first);
      const KvType* type = CreatableClass(KvJsonTool::getTypeByString(name));
      if (!type) return ByClassName(name, n, true);
      const KvType* listType = reg.FindList(type);
      if (!listType) throw KvJsonError("no list type for " + type->fullName);
      KvValue list(listType, listType->create());
      const KvObjectRef& l = *list.AsObject();
      n.ForEachElement([&](const N& element) {
        // Elements are built as the first one's class whatever "ClassName" they carry, and Fill
        // throws for one that is not an object, null included. Filling comes before add() because
        // a value class is copied into the list there.
        KvValue item(type, type->create());
        Fill(*item.AsObject(), element);
        listType->list->add(l.ptr.get(), std::move(item));
      });
      return list;
    }

    // A first element that is null, an array or an integer beyond 32 bits matches no kind, and the
    // whole list then reads as null.
    KvKind kind;
    if (first.Int32())
      kind = KvKind::Int32;
    else if (first.Kind() == JsonKind::Float)
      kind = KvKind::Float;
    else if (first.Kind() == JsonKind::String)
      kind = KvKind::String;
    else if (first.Kind() == JsonKind::Bool)
      kind = KvKind::Bool;
    else
      return {};
    if (kind == KvKind::Int32) {
      // Whole numbers first and fractions later: a list of floats (a float list whose first
      // element is whole is written that way).
      n.ForEachElement([&](const N& element) {
        // [1, 2.5] becomes a float list of 1.0 and 2.5; as an Int32 list it would be refused at
        // the 2.5 below.
        if (element.Kind() == JsonKind::Float) kind = KvKind::Float;
      });
    }
    const KvType* listType = reg.FindList(reg.Basic(kind));
    KvValue list(listType, listType->create());
    const KvObjectRef& l = *list.AsObject();
    size_t index = 0;
    n.ForEachElement([&](const N& element) {
      KvValue item;
      const JsonKind k = element.Kind();
      // Only a float list accepts a second JSON kind, whole numbers. For ["a", 5] the error names
      // element 1, counted from zero, as a JSON integer.
      switch (kind) {
        case KvKind::Int32:
          if (auto i = element.Int32()) item = KvValue(*i);
          break;
        case KvKind::Float:
          if (k == JsonKind::Integer || k == JsonKind::Float) item = KvValue(static_cast<float>(element.Double()));
          break;
        case KvKind::String:
          if (k == JsonKind::String) item = KvValue(std::string(element.String()));
          break;
        default:
          if (k == JsonKind::Bool) item = KvValue(element.Bool());
          break;
      }
      if (item.IsNull()) {
        throw KvJsonError("array element " + std::to_string(index) + " is a JSON " + KindOf(element) +
                          " in a list of " + listType->element->fullName);
      }
      listType->list->add(l.ptr.get(), std::move(item));
      ++index;
    });
    return list;
  }
};

}  // namespace

const char* NodeKind(const Node& n) { return KindOf(ModelNode(n)); }

KvValue ObjectByClassName(std::string_view className, const Node& value, bool bList) {
  return ByClassName(className, ModelNode(value), bList);
}

KvValue ReadValue(const Node& n) { return Reader<ModelNode>().Read(ModelNode(n)); }

// Goes straight to the list reading without Read's tests, so the caller must pass a non-empty
// array.
KvValue ReadList(const Node& n) { return Reader<ModelNode>().ReadList(ModelNode(n)); }

void FillObject(const KvObjectRef& obj, const Node& json) { Reader<ModelNode>().Fill(obj, ModelNode(json)); }

KvValue ReadForField(const KvType* fieldType, const Node& member) {
  return Reader<ModelNode>().ForField(fieldType, ModelNode(member));
}

// nullopt is kept for a text that is JSON null; "[]" gives a KvValue that is itself null.
std::optional<KvValue> ReadText(std::string_view text) {
  // dom holds the tree that FastNode refers to, so the reading finishes inside this block; strings
  // are copied into the result.
  if (engine::JsonDom dom(text); dom.ok()) {
    const FastNode root(dom.root());
    if (root.Kind() == JsonKind::Null) return std::nullopt;
    return Reader<FastNode>().Read(root);
  }
  // Reached when dom is not ok: the text is parsed again by nlohmann, which either succeeds or
  // raises the KvJsonError that the caller sees.
  const Node n = ModelTree(text);
  if (n.is_null()) return std::nullopt;
  return ReadValue(n);
}

}  // namespace kv_json
