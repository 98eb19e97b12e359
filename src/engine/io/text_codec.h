#pragma once
// Text encodings the shell stores on disk besides UTF-8. GB2312 goes through the C library's
// iconv. Both directions are lossy in the usual way: what the target cannot hold becomes '?',
// and the rest of the text comes through intact.
#include <string>
#include <string_view>

namespace engine {

// UTF-8 to GB2312 (EUC-CN bytes). Characters outside GB2312 and malformed UTF-8 become '?'.
std::string Utf8ToGb2312(std::string_view utf8);
// GB2312 bytes to UTF-8. Byte sequences that are not GB2312 become '?'.
std::string Gb2312ToUtf8(std::string_view gb);

}  // namespace engine
