#pragma once
// Values cross between the scripts, the update worker and the views as text fields joined
// by "|", "," or "&". One splitter and one trimmer for all of them.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace Tessel {

// Every field, empty ones included: "a||b" gives "a", "", "b"; "" gives one empty field.
inline std::vector<std::string> SplitFields(std::string_view text, char sep) {
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), sep)) + 1);  // one allocation
  size_t start = 0;
  for (;;) {
    size_t p = text.find(sep, start);
    if (p == std::string_view::npos) {
      out.emplace_back(text.substr(start));
      return out;
    }
    out.emplace_back(text.substr(start, p - start));
    start = p + 1;
  }
}

// Without leading and trailing white space.
inline std::string_view TrimBlanks(std::string_view s) {
  constexpr std::string_view blanks = " \t\n\v\f\r";
  size_t b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

}  // namespace Tessel
