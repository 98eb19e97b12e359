#pragma once
// Reading JSON texts from outside. simdjson reads them several times faster than the object
// model's own reader; where it refuses a text (bad JSON, but also integers beyond 64 bits,
// which the model takes as fractions, or nesting deeper than kMaxJsonDepth) the model's reader
// reads it again, so what is accepted and every error text stay the model's.
#include <simdjson.h>

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace engine {

// JSON has no NUL byte anywhere (inside a string it must be escaped), yet a reader that takes
// one for the end of its input would accept `{"a":1}` followed by a NUL and anything at all.
// Empty when the text has none, else "a NUL byte at offset N" (of the first).
std::string NulByteProblem(std::string_view text);

// A text parsed by simdjson; its elements live as long as it does.
class JsonDom {
 public:
  explicit JsonDom(std::string_view text);
  JsonDom(const JsonDom&) = delete;
  JsonDom& operator=(const JsonDom&) = delete;

  // False when simdjson refused the text (read it through the object model then).
  bool ok() const { return ok_; }
  simdjson::dom::element root() const { return root_; }

 private:
  simdjson::dom::parser parser_;
  simdjson::dom::element root_;
  bool ok_ = false;
};

// The object model's tree of a parsed text, as the model's own reader would have built it:
// numbers keep the model's kinds (a whole number without a sign is unsigned), and a repeated
// member name keeps its first place and its last value. One difference: "-0" is an unsigned 0
// here (simdjson keeps no sign of a whole zero), a signed 0 in the model; both read as 0.
// For nlohmann::json and ordered_json.
template <class Json>
Json JsonTree(const JsonDom& dom);

// The tree of `text` as the model's parse(text, nullptr, allowExceptions) gives it
// (discarded, or the model's exception, for what it refuses), only faster. A caller refuses a
// NUL byte first: the model's reader stops at one.
template <class Json>
Json ParseJsonTree(std::string_view text, bool allowExceptions);

}  // namespace engine
