#pragma once
// Bodies as a server sends them compressed, for test servers that answer with a
// Content-Encoding header.
#include <string>
#include <string_view>

namespace testing_support {

// `bytes` in the "gzip" or "deflate" (zlib-wrapped) encoding of HTTP.
std::string Compressed(std::string_view bytes, std::string_view encoding);

}  // namespace testing_support
