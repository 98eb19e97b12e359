#pragma once
// A call of a method by its name: how animation events and delayed calls by name reach the
// components of an object without knowing their types. A component answers the names it
// has (Component::OnMessage); the argument is an animation event's int, float or string.
#include <string>
#include <variant>

namespace engine {

struct MessageArg {
  std::variant<std::monostate, int, float, std::string> value;

  MessageArg() = default;
  MessageArg(int v) : value(v) {}
  MessageArg(float v) : value(v) {}
  MessageArg(std::string v) : value(std::move(v)) {}
  MessageArg(const char* v) : value(std::string(v)) {}

  bool empty() const { return value.index() == 0; }
  // The argument read as the receiver's parameter type (0 or "" when it holds another kind).
  int AsInt() const {
    if (auto* i = std::get_if<int>(&value)) return *i;
    if (auto* f = std::get_if<float>(&value)) return static_cast<int>(*f);
    return 0;
  }
  float AsFloat() const {
    if (auto* f = std::get_if<float>(&value)) return *f;
    if (auto* i = std::get_if<int>(&value)) return static_cast<float>(*i);
    return 0;
  }
  std::string AsString() const {
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    return {};
  }
};

}  // namespace engine
