#pragma once
// A small cursor over one JSON node with typed getters that fall back to defaults. The typed
// tests are strict: an integer member read as a fraction gives 0, and so does a whole number
// that fits 32 bits read as a 64-bit integer.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class JsonParse {
 public:
  using Node = nlohmann::ordered_json;

  // The node the getters read; null when unset. Sub-cursors share the tree they came from.
  std::shared_ptr<Node> _value;

  JsonParse() = default;
  explicit JsonParse(std::shared_ptr<Node> value) : _value(std::move(value)) {}

  bool GetBoolValue(std::string_view key) const;
  int32_t GetIntValue(std::string_view key) const;
  int64_t GetLongValue(std::string_view key) const;
  double GetDoubleValue(std::string_view key) const;
  // "0" (not the empty string) when the member is missing or not a string.
  std::string GetStringValue(std::string_view key) const;
  // The member when it is an object, else null.
  std::shared_ptr<Node> GetObjectValue(std::string_view key) const;
  // A cursor over the member when it is an array, else null.
  std::shared_ptr<JsonParse> GetJsonParseValue(std::string_view key) const;
  // The member without any check; a missing member (or no object) throws KvJsonError.
  const Node& GetJsonData(std::string_view key) const;

  std::shared_ptr<Node> GetValue() const { return _value; }
  void SetValue(std::shared_ptr<Node> data) { _value = std::move(data); }
  void SetValue(const Node& data);
  // The JSON text of the node (empty when unset).
  std::string Tostring() const;
  // Writes "miss key<key>" to the engine log as an error.
  void Error(std::string_view key) const;

  // Whether the node is an integer that fits 32 bits (the object model's "integer"; larger
  // whole numbers are its "64-bit integer").
  static bool IsInt32(const Node& n);

 private:
  const Node* Member(std::string_view key) const;
};
