#pragma once
// The JSON writer behind KvJsonTool: described values as text in the tool's forms (objects
// with "ClassName", "enum:" strings, lists as arrays, dictionaries as KEY/VALUE objects).
// Each function appends to `out`; those returning bool return false, having appended
// nothing, when the value writes nothing. Values JSON has no text for, and object graphs
// nested deeper than KvJsonTool::kMaxDepth, throw KvJsonError.
#include <string>
#include <string_view>

#include "datatools/kv_value.h"

namespace kv_json {

bool WriteValue(std::string& out, const KvValue& v, std::string_view name);
// The object form, with `className` as its "ClassName" (the "enum:" string for an enum).
void WriteObject(std::string& out, const KvValue& item, std::string_view className);
bool WriteList(std::string& out, const KvObjectRef& list, std::string_view name);
bool WriteDict(std::string& out, const KvObjectRef& dict, std::string_view name);
// The table form of a list of objects: {"<name>":[{fields},…]}, fields without
// "ClassName"; the name defaults to the short class name of the first element.
void WriteTable(std::string& out, const KvObjectRef& list, std::string_view name);

}  // namespace kv_json
