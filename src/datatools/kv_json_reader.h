#pragma once
// The JSON reader behind KvJsonTool: JSON nodes to described values by the tool's rules
// (classes by "ClassName", "enum:" strings, arrays as lists or KEY/VALUE dictionaries).
// Failures throw KvJsonError.
#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string_view>

#include "datatools/kv_value.h"

namespace kv_json {

using Node = nlohmann::ordered_json;

// Refuses text nested deeper than KvJsonTool::kMaxDepth, before it is parsed.
void CheckTextDepth(std::string_view text);
// The value of a whole JSON text (nullopt for the text "null"): parsed by simdjson and read
// from its elements, or, for what simdjson refuses, through ModelTree.
std::optional<KvValue> ReadText(std::string_view text);
// A text simdjson refused, read by the object model as it always was, with its errors: the
// depth limit, a NUL byte, then the model's own. (A text simdjson takes is within the depth
// limit and has no NUL byte.)
Node ModelTree(std::string_view text);
// A value from any node (null for what reads as nothing).
KvValue ReadValue(const Node& n);
// A list from a non-empty array, decided by its first element.
KvValue ReadList(const Node& n);
// Fills the fields of `obj` from the members of the same name.
void FillObject(const KvObjectRef& obj, const Node& json);
// A value for a field of type `fieldType`, at the field's own width.
KvValue ReadForField(const KvType* fieldType, const Node& member);

// A class that can be created and filled, or null.
const KvType* CreatableClass(const KvType* type);
// The kind of a node for messages ("integer", "64-bit integer", "string" …).
const char* NodeKind(const Node& n);
// A vector or colour (or a list of them) by the "Vector3" / "Color" rule of `className`.
KvValue ObjectByClassName(std::string_view className, const Node& value, bool bList);

}  // namespace kv_json
