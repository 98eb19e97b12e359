#pragma once
// Converts described objects to JSON text and back (see kv_describe.h for describing a class).
// Objects carry their class name in the member "ClassName", enumeration values are written
// as "enum:<type>:<name>", lists as arrays and dictionaries as arrays of {"KEY":…,"VALUE":…}.
// Texts are written with JSON escapes (quotes, backslashes, control characters), so they
// read back unchanged; numbers so that floats read back as floats. Reading failures, and
// writing a value JSON has no text for (NaN, infinities), throw KvJsonError; nothing here is
// exposed to the scripts.
#include <nlohmann/json_fwd.hpp>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datatools/kv_describe.h"

class KvJsonTool {
 public:
  using Node = nlohmann::ordered_json;
  // Documents and object graphs nested deeper than this are refused (reading and writing),
  // which also stops a cyclic object graph from being written for ever.
  static constexpr int kMaxDepth = 256;

  // --- Writing ------------------------------------------------------------------------
  // The text of `obj`, unnamed; empty when nothing is written.
  static std::string ToJson(const KvValue& obj);
  template <class H>
  requires requires { KvTraits<H>::Type(); }
  static std::string ToJson(const H& obj) { return ToJson(KvRef(obj)); }
  // The text of `obj` preceded by "jsonName": (unnamed when `jsonName` is empty), or nothing.
  static std::string AllObjectToJsonString(const KvValue& obj, std::string_view jsonName);
  // The object form with `jsonName` as its "ClassName"; the "enum:" text of an enumeration.
  static std::string ObjectToJson(const KvValue& item, std::string_view jsonName);
  static std::string ListObjectToJson(const KvValue& list, std::string_view jsonName);
  static std::string DictionaryToJson(const KvValue& dict, std::string_view jsonName);
  // {"<name>":[{fields…},…]} for a list of objects; the name defaults to the short class
  // name of the first element. Nothing for an empty list.
  static std::string listToJson(const KvValue& list, std::string_view jsonName);

  static bool isList(const KvValue& obj);
  static bool isDictionary(const KvValue& obj);
  // `obj` as a list of H (sharing it), or null when it is not one.
  template <class H>
  static std::shared_ptr<std::vector<H>> CheckListType(const KvValue& obj) {
    auto* o = obj.AsObject();
    if (!o || o->type != KvTraits<std::vector<H>>::Type()) return nullptr;
    return std::static_pointer_cast<std::vector<H>>(o->ptr);
  }
  template <class H>
  static std::shared_ptr<std::vector<H>> getListByObject(const KvValue&) {
    return std::make_shared<std::vector<H>>();
  }

  // Writes `test` to the file `path`, creating or replacing it (through a temporary file,
  // so a failed write never leaves half a file).
  static void SaveJson(std::string_view test, const std::string& path);

  // --- Reading ------------------------------------------------------------------------
  // The node parsed from the JSON text (not a file name); a null text gives a null node.
  static Node ReadJson(const char* text);
  static Node ReadJson(const std::string& text);
  static KvValue ToObject(const char* text);
  static KvValue ToObject(const std::string& text);
  static KvValue ToObject(const Node& json);
  static KvValue JsonStrToObject(const std::string& stringJson);
  // ToObject of the text, as the requested held type (std::shared_ptr<Pos>, std::vector<int>…).
  // A null text logs " Miss " and gives an empty result; another type is an error.
  template <class H>
  static H ToObjectByPath(const char* path) {
    return Cast<H>(ToObjectByPathValue(path));
  }
  // Reads, parses and converts the file `path`; a missing file is an error; an empty file or a
  // null document logs "<path> Miss " and gives an empty result.
  template <class H>
  static H ToObjectByPathIO(const std::string& path) {
    return Cast<H>(ToObjectByPathIOValue(path));
  }

  static KvValue AllJsonToObject(const Node& value);
  // Fills the instance fields of `obj` from the members of the object node; returns `obj`.
  static KvValue JsonToObject(const KvValue& obj, const Node& json);
  // Adds new filled objects of the list's element type; returns `list` (null for a null node).
  static KvValue JsonToList(const KvValue& list, const Node& json);
  static KvValue ObjectToList(const KvValue& list, const Node& json);
  static KvValue getObjectByArrayJson(const Node& value);
  static KvValue getObjectByClassName(std::string_view className, const Node& value, bool bList);
  static KvValue GetEnumValue(std::string_view ParamType);
  static const KvType* getTypeByString(std::string_view className);
  static float getJsonNum(const Node& json);

  enum class Generic { List, Dictionary };
  // A new list (one inner type) or dictionary (key and value types) of run-time types.
  static KvValue CreateGeneric(Generic generic, std::initializer_list<const KvType*> innerType);
  // Adds one entry; the key is the string or 32-bit integer of `childKey`.
  static void AddDictionaryItem(const KvValue& childList, const Node& childKey, KvValue childObj);
  // Stores the number, string or boolean of `value` into the field `member` of `obj`.
  static std::string getClassString(const KvValue& obj, std::string_view member, const Node& value);

 private:
  static KvValue ToObjectByPathValue(const char* path);
  static KvValue ToObjectByPathIOValue(const std::string& path);
  [[noreturn]] static void CastError(const KvValue& value, const KvType* wanted);
  template <class H>
  static H Cast(KvValue value) {
    if (value.IsNull()) return H{};
    const KvType* wanted = KvTraits<H>::Type();
    if (value.type() != wanted) CastError(value, wanted);
    H out{};
    KvTraits<H>::Unbox(std::move(value), out);
    return out;
  }
};
