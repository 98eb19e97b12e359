#pragma once
// Two JSON trees hold equal values of the same kinds all the way down (nlohmann's == takes 7
// and 7u, or 1 and 1.0, alike). A whole zero may be signed or not ("-0": simdjson keeps no
// sign of it), so the fast parse and the object model's own compare as the same tree.
#include <nlohmann/json.hpp>

namespace testing_support {

inline bool SameJson(const nlohmann::json& a, const nlohmann::json& b) {
  const bool zeros = a.is_number_integer() && b.is_number_integer() && a == 0 && b == 0;
  if ((a.type() != b.type() && !zeros) || a != b) return false;
  if (a.is_object()) {
    for (auto it = a.begin(); it != a.end(); ++it)
      if (!SameJson(it.value(), b.at(it.key()))) return false;
  } else if (a.is_array()) {
    for (size_t i = 0; i < a.size(); ++i)
      if (!SameJson(a[i], b[i])) return false;
  }
  return true;
}

}  // namespace testing_support
