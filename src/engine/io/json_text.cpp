#include "engine/io/json_text.h"

#include <fmt/format.h>

namespace engine {

std::string NulByteProblem(std::string_view text) {
  const size_t at = text.find('\0');
  return at == std::string_view::npos ? std::string() : fmt::format("a NUL byte at offset {}", at);
}

}  // namespace engine
