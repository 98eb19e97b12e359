#include "engine/io/json_text.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/io/json_depth.h"

namespace engine {

std::string NulByteProblem(std::string_view text) {
  const size_t at = text.find('\0');
  return at == std::string_view::npos ? std::string() : fmt::format("a NUL byte at offset {}", at);
}

JsonDom::JsonDom(std::string_view text) {
  // The depth bound keeps the recursive walks of the tree (JsonTree's among them) short; a
  // deeper text goes to the object model's reader, which takes any depth as it always did.
  // simdjson takes exactly kMaxJsonDepth levels, as JsonDepthWithin does, and refuses a NUL
  // byte anywhere: a text it takes passes both checks of texts from outside.
  if (parser_.allocate(text.size(), kMaxJsonDepth) != simdjson::SUCCESS) return;
  auto parsed = parser_.parse(text.data(), text.size(), true);
  if (parsed.error() != simdjson::SUCCESS) return;
  root_ = parsed.value_unsafe();
  ok_ = true;
}

namespace {

template <class Json>
Json Tree(simdjson::dom::element e) {
  using simdjson::dom::element_type;
  switch (e.type()) {
    case element_type::OBJECT: {
      Json out = Json::object();
      const simdjson::dom::object members = e.get_object().value_unsafe();
      // operator[]: a repeated name keeps its first place and takes the last value, as the
      // model's reader does.
      for (auto [key, value] : members) out[std::string(key)] = Tree<Json>(value);
      return out;
    }
    case element_type::ARRAY: {
      Json out = Json::array();
      const simdjson::dom::array elements = e.get_array().value_unsafe();
      auto& list = out.template get_ref<typename Json::array_t&>();
      list.reserve(elements.size());
      for (simdjson::dom::element item : elements) list.push_back(Tree<Json>(item));
      return out;
    }
    case element_type::INT64: {
      const int64_t v = e.get_int64().value_unsafe();
      return v >= 0 ? Json(static_cast<uint64_t>(v)) : Json(v);
    }
    case element_type::UINT64:
      return Json(e.get_uint64().value_unsafe());
    case element_type::DOUBLE:
      return Json(e.get_double().value_unsafe());
    case element_type::STRING:
      return Json(std::string(e.get_string().value_unsafe()));
    case element_type::BOOL:
      return Json(e.get_bool().value_unsafe());
    case element_type::NULL_VALUE:
      return Json(nullptr);
  }
  return Json(nullptr);
}

}  // namespace

template <class Json>
Json JsonTree(const JsonDom& dom) {
  return Tree<Json>(dom.root());
}

template <class Json>
Json ParseJsonTree(std::string_view text, bool allowExceptions) {
  if (JsonDom dom(text); dom.ok()) return JsonTree<Json>(dom);
  return Json::parse(text, nullptr, allowExceptions);
}

template nlohmann::json JsonTree<nlohmann::json>(const JsonDom&);
template nlohmann::ordered_json JsonTree<nlohmann::ordered_json>(const JsonDom&);
template nlohmann::json ParseJsonTree<nlohmann::json>(std::string_view, bool);
template nlohmann::ordered_json ParseJsonTree<nlohmann::ordered_json>(std::string_view, bool);

}  // namespace engine
