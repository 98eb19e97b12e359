#pragma once
// Checks every reader of JSON from outside makes of the whole text before it believes it.
#include <string>
#include <string_view>

namespace engine {

// JSON has no NUL byte anywhere (inside a string it must be escaped), yet a reader that takes
// one for the end of its input would accept `{"a":1}` followed by a NUL and anything at all.
// Empty when the text has none, else "a NUL byte at offset N" (of the first).
std::string NulByteProblem(std::string_view text);

}  // namespace engine
