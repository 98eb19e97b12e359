#pragma once
// Paths and addresses travel as byte strings (scripts may put any byte in one), while the
// system reads a path only up to its first zero byte: "a\0b" would open "a". Every place
// that hands a path or address from outside to the system refuses such a one instead.
#include <string>
#include <string_view>

namespace engine {

inline bool HasZeroByte(std::string_view path) { return path.find('\0') != std::string_view::npos; }

// The message for a refused path: what was refused and the printable part of the path.
std::string ZeroBytePathMessage(std::string_view what, std::string_view path);

// Throws std::invalid_argument (a Lua error when called from a script) for such a path.
void RequireNoZeroByte(std::string_view what, std::string_view path);

}  // namespace engine
