#pragma once
// UTF-8 to code points and back. Malformed bytes (a stray continuation byte, a sequence cut
// short, an over-long form, a surrogate) each become `replacement`, or are dropped when it is
// 0, and decoding goes on with the next byte.
#include <string>
#include <string_view>

namespace engine {

std::u32string DecodeUtf8(std::string_view utf8, char32_t replacement = 0xFFFD);
// True when every byte belongs to a well-formed character (the same rules as DecodeUtf8).
bool IsUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view codePoints);
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace engine
