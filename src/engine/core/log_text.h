#pragma once
// Text from outside (a server's reply, a manifest line) as it may go into a log line. A log
// is read in a terminal and by tools that split it into lines: raw bytes of a binary reply
// would show as noise, break the line or steer the terminal. UTF-8 text stays as it is;
// control characters and bytes that are not UTF-8 are written as \xNN.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// `text` escaped as above; past `maxBytes` of it the rest is cut and "..." follows.
std::string LogText(std::string_view text, size_t maxBytes = 80);

}  // namespace engine
