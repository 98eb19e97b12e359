/*
 * Reads typed values out of one JSON node. The typed getters share one lookup, which gives null
 * for an unset cursor, a node that is no object or a missing key, and test the member's stored
 * type before converting it, so a mismatch ends in a default or null. Nested results share
 * ownership of the whole tree and can outlive the cursor they came from.
 */
#include "datatools/json_parse.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "datatools/kv_class_registry.h"
#include "engine/core/log.h"

bool JsonParse::IsInt32(const Node& n) {
  // Unsigned goes first because is_number_integer() is true for unsigned numbers too: 2147483648
  // fails here, one above INT32_MAX.
  if (n.is_number_unsigned()) return n.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX);
  if (n.is_number_integer()) return std::in_range<int32_t>(n.get<int64_t>());
  return false;
}

const JsonParse::Node* JsonParse::Member(std::string_view key) const {
  if (!_value || !_value->is_object()) return nullptr;
  auto it = _value->find(key);
  return it == _value->end() ? nullptr : &*it;
}

bool JsonParse::GetBoolValue(std::string_view key) const {
  const Node* m = Member(key);
  return m && m->is_boolean() ? m->get<bool>() : false;
}

int32_t JsonParse::GetIntValue(std::string_view key) const {
  const Node* m = Member(key);
  return m && IsInt32(*m) ? static_cast<int32_t>(m->get<int64_t>()) : 0;
}

int64_t JsonParse::GetLongValue(std::string_view key) const {
  const Node* m = Member(key);
  if (!m || !m->is_number_integer() || IsInt32(*m)) return 0;
  // Without this test a value above INT64_MAX would turn negative in the conversion.
  if (m->is_number_unsigned() && m->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return 0;
  return m->get<int64_t>();
}

double JsonParse::GetDoubleValue(std::string_view key) const {
  const Node* m = Member(key);
  return m && m->is_number_float() ? m->get<double>() : 0.0;
}

std::string JsonParse::GetStringValue(std::string_view key) const {
  const Node* m = Member(key);
  return m && m->is_string() ? m->get<std::string>() : std::string("0");
}

std::shared_ptr<JsonParse::Node> JsonParse::GetObjectValue(std::string_view key) const {
  const Node* m = Member(key);
  if (!m || !m->is_object()) return nullptr;
  // Points at the member but owns the whole tree; nothing is copied, so writes through the result
  // change the shared tree.
  return std::shared_ptr<Node>(_value, const_cast<Node*>(m));
}

std::shared_ptr<JsonParse> JsonParse::GetJsonParseValue(std::string_view key) const {
  const Node* m = Member(key);
  if (!m || !m->is_array()) return nullptr;
  return std::make_shared<JsonParse>(std::shared_ptr<Node>(_value, const_cast<Node*>(m)));
}

const JsonParse::Node& JsonParse::GetJsonData(std::string_view key) const {
  const Node* m = Member(key);
  if (!m) throw KvJsonError("miss key" + std::string(key));
  return *m;
}

void JsonParse::SetValue(const Node& data) { _value = std::make_shared<Node>(data); }

std::string JsonParse::Tostring() const {
  // Invalid UTF-8 is replaced in the output; the default handler would throw.
  return _value ? _value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) : std::string();
}

void JsonParse::Error(std::string_view key) const { engine::Log::Error("miss key" + std::string(key)); }
