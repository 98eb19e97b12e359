/*
 * Puts nlohmann's tree and simdjson's DOM behind the same calls, resolved at compile time without
 * a base class. Both wrappers are small views that own nothing: ModelNode points at an existing
 * node and FastNode refers into a parsed document, so these must outlive the wrapper and the
 * string_views it hands out. A caller asks Kind() first and then uses the matching accessor,
 * because FastNode reads bools, strings, objects and arrays without checking the type. Int32() and
 * Int64() can be asked of a node of any kind and answer nullopt when there is no fitting integer.
 */
#pragma once
// The two kinds of JSON node the reflection reader reads, behind one small interface: the
// object model's nodes (what callers hand in) and simdjson's elements (what a text is parsed
// into, several times faster). The reader is one template over either, so both read alike.
//
// The interface: Kind(); Int32() and Int64() (a whole number that fits 32 or 64 signed bits);
// Double(); Bool(); String(); Find(key) (the last member of that name, as the model keeps a
// repeated name's last value); ForEachMember(f(key, node)); ForEachElement(f(node));
// Empty(); Front(); Dump() (the JSON text, for messages); TypeName() (the model's names).
#include <simdjson.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kv_json {

// Integer and Float follow how the number is written, not its value: 3 is Integer and 3.0 is
// Float.
enum class JsonKind { Null, Integer, Float, Bool, String, Object, Array };

class ModelNode {
 public:
  using Node = nlohmann::ordered_json;
  explicit ModelNode(const Node& n) : n_(&n) {}

  JsonKind Kind() const {
    switch (n_->type()) {
      case Node::value_t::number_integer:
      case Node::value_t::number_unsigned:
        return JsonKind::Integer;
      case Node::value_t::number_float:
        return JsonKind::Float;
      case Node::value_t::boolean:
        return JsonKind::Bool;
      case Node::value_t::string:
        return JsonKind::String;
      case Node::value_t::object:
        return JsonKind::Object;
      case Node::value_t::array:
        return JsonKind::Array;
      // Takes in the model's binary and discarded values besides null, so the reader gets no value
      // from them.
      default:
        return JsonKind::Null;
    }
  }
  std::optional<int64_t> Int64() const {
    // The unsigned range is tested first: is_number_integer() is true for unsigned values too, and
    // get<int64_t>() would turn 9223372036854775808 into a negative number.
    if (n_->is_number_unsigned() && n_->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    if (!n_->is_number_integer()) return std::nullopt;
    return n_->get<int64_t>();
  }
  std::optional<int32_t> Int32() const {
    auto v = Int64();
    if (!v || !std::in_range<int32_t>(*v)) return std::nullopt;
    return static_cast<int32_t>(*v);
  }
  double Double() const { return n_->get<double>(); }
  bool Bool() const { return n_->get<bool>(); }
  std::string_view String() const { return n_->get_ref<const std::string&>(); }
  std::optional<ModelNode> Find(std::string_view key) const {
    auto it = n_->find(key);
    if (it == n_->end()) return std::nullopt;
    return ModelNode(*it);
  }
  template <class F>
  void ForEachMember(F&& f) const {
    for (auto it = n_->begin(); it != n_->end(); ++it) f(std::string_view(it.key()), ModelNode(it.value()));
  }
  template <class F>
  void ForEachElement(F&& f) const {
    for (const Node& e : *n_) f(ModelNode(e));
  }
  bool Empty() const { return n_->empty(); }
  ModelNode Front() const { return ModelNode(n_->front()); }
  std::string Dump() const { return n_->dump(); }
  const char* TypeName() const { return n_->type_name(); }

 private:
  const Node* n_;
};

class FastNode {
 public:
  explicit FastNode(simdjson::dom::element e) : e_(e) {}

  JsonKind Kind() const {
    using simdjson::dom::element_type;
    switch (e_.type()) {
      case element_type::INT64:
      case element_type::UINT64:
        return JsonKind::Integer;
      case element_type::DOUBLE:
        return JsonKind::Float;
      case element_type::BOOL:
        return JsonKind::Bool;
      case element_type::STRING:
        return JsonKind::String;
      case element_type::OBJECT:
        return JsonKind::Object;
      case element_type::ARRAY:
        return JsonKind::Array;
      default:
        return JsonKind::Null;
    }
  }
  std::optional<int64_t> Int64() const {
    if (e_.type() == simdjson::dom::element_type::INT64) return e_.get_int64().value_unsafe();
    if (e_.type() == simdjson::dom::element_type::UINT64) {
      const uint64_t v = e_.get_uint64().value_unsafe();
      if (v <= static_cast<uint64_t>(INT64_MAX)) return static_cast<int64_t>(v);
    }
    return std::nullopt;
  }
  // get_int64() fails for anything but an integer and for values above INT64_MAX, so 2147483648
  // passes it and is stopped by in_range.
  std::optional<int32_t> Int32() const {
    int64_t v = 0;
    if (e_.get_int64().get(v) != simdjson::SUCCESS || !std::in_range<int32_t>(v)) return std::nullopt;
    return static_cast<int32_t>(v);
  }
  // The node must be a number: whatever is neither INT64 nor UINT64 is taken as a double
  // unchecked.
  double Double() const {
    switch (e_.type()) {
      case simdjson::dom::element_type::INT64:
        return static_cast<double>(e_.get_int64().value_unsafe());
      case simdjson::dom::element_type::UINT64:
        return static_cast<double>(e_.get_uint64().value_unsafe());
      default:
        return e_.get_double().value_unsafe();
    }
  }
  bool Bool() const { return e_.get_bool().value_unsafe(); }
  std::string_view String() const { return e_.get_string().value_unsafe(); }
  // simdjson keeps repeated members, so the scan runs to the end instead of stopping at the first
  // match: {"a":1,"a":2} gives 2. The node must be an object.
  std::optional<FastNode> Find(std::string_view key) const {
    std::optional<FastNode> found;
    for (auto [k, v] : Object())
      if (k == key) found = FastNode(v);
    return found;
  }
  // Unlike Find, this visits a repeated name at each occurrence, in text order.
  template <class F>
  void ForEachMember(F&& f) const {
    for (auto [k, v] : Object()) f(k, FastNode(v));
  }
  template <class F>
  void ForEachElement(F&& f) const {
    for (simdjson::dom::element e : Array()) f(FastNode(e));
  }
  // For arrays only. Front() below needs this to be false, since it dereferences begin().
  bool Empty() const { return Array().size() == 0; }
  FastNode Front() const { return FastNode(*Array().begin()); }
  std::string Dump() const {
    // Strings go through nlohmann so that messages quote and escape them as they do for a
    // ModelNode.
    if (e_.type() == simdjson::dom::element_type::STRING) return nlohmann::json(std::string(String())).dump();
    return simdjson::to_string(e_);
  }
  const char* TypeName() const {
    switch (Kind()) {
      case JsonKind::Null:
        return "null";
      case JsonKind::Bool:
        return "boolean";
      case JsonKind::String:
        return "string";
      case JsonKind::Object:
        return "object";
      case JsonKind::Array:
        return "array";
      // Integer and Float share one name, as in nlohmann's type_name().
      default:
        return "number";
    }
  }

 private:
  // value_unsafe() skips simdjson's error check, so Kind() must already have said Object here, or
  // Array for the next one.
  simdjson::dom::object Object() const { return e_.get_object().value_unsafe(); }
  simdjson::dom::array Array() const { return e_.get_array().value_unsafe(); }

  simdjson::dom::element e_;
};

}  // namespace kv_json
