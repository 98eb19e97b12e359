#include "engine/io/text_codec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

// Length of the UTF-8 sequence starting with `lead` (1 for bytes that start none, so a bad
// byte is skipped alone).
size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts everything; `skip(pos)` says how many input bytes to drop (as one '?') when the
  // input at that position cannot be converted.
  template <class Skip>
  std::string Run(std::string_view in, Skip skip) {
    std::string out;
    out.reserve(in.size() * 2 + 8);
    char buffer[4096];
    size_t pos = 0;
    while (pos < in.size()) {
      char* src = const_cast<char*>(in.data() + pos);
      size_t srcLeft = in.size() - pos;
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      int err = errno;
      out.append(buffer, dst - buffer);
      pos = in.size() - srcLeft;
      if (rc != static_cast<size_t>(-1)) break;
      if (err == E2BIG) continue;
      // EILSEQ (not representable / malformed) or EINVAL (cut off at the end).
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      out.push_back('?');
      pos += std::max<size_t>(1, std::min(skip(in, pos), in.size() - pos));
    }
    // Flush any shift state (none for these encodings, but cheap and correct).
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, dst - buffer);
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::string Utf8ToGb2312(std::string_view utf8) {
  Converter c("GB2312", "UTF-8");
  return c.Run(utf8, [](std::string_view in, size_t pos) {
    size_t n = Utf8SequenceLength(static_cast<unsigned char>(in[pos]));
    // A malformed sequence is dropped one byte at a time so the next good character survives.
    for (size_t k = 1; k < n; ++k)
      if (pos + k >= in.size() || (static_cast<unsigned char>(in[pos + k]) & 0xC0) != 0x80) return size_t{1};
    return n;
  });
}

std::string Gb2312ToUtf8(std::string_view gb) {
  Converter c("UTF-8", "GB2312");
  return c.Run(gb, [](std::string_view in, size_t pos) {
    // A lead byte of a two-byte pair takes its trail with it; anything else goes alone.
    unsigned char b = static_cast<unsigned char>(in[pos]);
    if (b >= 0xA1 && b <= 0xFE && pos + 1 < in.size() && static_cast<unsigned char>(in[pos + 1]) >= 0xA1)
      return size_t{2};
    return size_t{1};
  });
}

}  // namespace engine
