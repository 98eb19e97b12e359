#pragma once
// Link markup rewritten for layout: every match of a link pattern (group 1 the target,
// group 2 the visible text) becomes its visible text between a colour tag and "</color>".
// Each link is reported with the characters (code points of the output) its visible text
// covers.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "richtext/markup_pattern.h"

namespace richtext {

struct LinkSpan {
  int32_t first = 0;        // first character of the visible text in the output
  int32_t last = -1;        // its last character
  std::string_view target;  // views into the input, valid during the call
  std::string_view visible;
  std::string_view before;  // the plain text between the previous link and this one
};

// False (and `error` says why) when the pattern gave up; `out` is then incomplete.
bool RewriteLinks(const Pattern& links, std::string_view input, std::string_view colourTag, std::string& out,
                  const std::function<void(const LinkSpan&)>& each, std::string* error);

}  // namespace richtext
