/*
 * Builds the refusal for a path with a zero byte, quoting only what comes before that byte, and
 * throws it as std::invalid_argument.
 */
#include "engine/io/path_text.h"

#include <stdexcept>

namespace engine {

std::string ZeroBytePathMessage(std::string_view what, std::string_view path) {
  std::string shown(path.substr(0, path.find('\0')));
  return std::string(what) + ": refused the path '" + shown + "\\0...' (it holds a zero byte)";
}

void RequireNoZeroByte(std::string_view what, std::string_view path) {
  if (HasZeroByte(path)) throw std::invalid_argument(ZeroBytePathMessage(what, path));
}

}  // namespace engine
