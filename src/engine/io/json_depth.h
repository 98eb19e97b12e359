#pragma once
// How deeply a JSON text nests, found without parsing it. Texts from outside (SDK messages,
// data files) are checked first: the JSON object model walks nested values recursively
// when it copies, writes or frees them, so a deep enough text would overflow the stack.
#include <string_view>

namespace engine {

// The nesting the shell accepts in texts from outside.
inline constexpr int kMaxJsonDepth = 256;

// True when no array or object of `text` lies more than `limit` levels deep. Strings are
// skipped with their escapes, so brackets inside them do not count.
bool JsonDepthWithin(std::string_view text, int limit = kMaxJsonDepth);

}  // namespace engine
