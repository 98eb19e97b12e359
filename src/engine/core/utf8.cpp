/*
 * Translates between UTF-8 bytes and code points. Both the decoder and the checker step through
 * their input with DecodeOne, whose result is a byte count to advance by, with 0 as the one
 * failure signal. They differ only in what a 0 means: the decoder moves on by a byte, the checker
 * stops. Encoding runs the other way, one code point at a time, through AppendUtf8.
 */
#include "engine/core/utf8.h"

namespace engine {

namespace {

// Length of the sequence a lead byte starts (0: not a lead byte) and its payload bits.
int SequenceLength(unsigned char c, char32_t& bits) {
  if (c < 0x80) return bits = c, 1;
  if ((c & 0xE0) == 0xC0) return bits = c & 0x1F, 2;
  if ((c & 0xF0) == 0xE0) return bits = c & 0x0F, 3;
  if ((c & 0xF8) == 0xF0) return bits = c & 0x07, 4;
  return 0;
}

bool Valid(char32_t cp, int length) {
  // Indexed by sequence length, the smallest code point that needs it: E0 80 AF decodes to 0x2F,
  // below 0x800, and is refused.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  return cp >= kMin[length] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

// The bytes of the well-formed character at `i` (its code point in `cp`), or 0.
size_t DecodeOne(std::string_view s, size_t i, char32_t& cp) {
  int length = SequenceLength(static_cast<unsigned char>(s[i]), cp);
  // The length is tested against the end first, so the loop reads no byte past it.
  bool ok = length > 0 && i + static_cast<size_t>(length) <= s.size();
  for (int k = 1; ok && k < length; ++k) {
    auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    ok = (cc & 0xC0) == 0x80;
    // Six bits per continuation byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (cc & 0x3F);
  }
  return ok && Valid(cp, length) ? static_cast<size_t>(length) : 0;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view s, char32_t replacement) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    char32_t cp = 0;
    if (size_t length = DecodeOne(s, i, cp)) {
      out.push_back(cp);
      i += length;
    } else {
      if (replacement) out.push_back(replacement);
      // One byte only, so a character right after a broken sequence survives: E2 82 41 gives two
      // replacements, then 'A'.
      ++i;
    }
  }
  return out;
}

bool IsUtf8(std::string_view s) {
  char32_t cp = 0;
  for (size_t i = 0, length = 0; i < s.size(); i += length)
    if ((length = DecodeOne(s, i, cp)) == 0) return false;
  return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string EncodeUtf8(std::u32string_view codePoints) {
  std::string out;
  out.reserve(codePoints.size());
  for (char32_t cp : codePoints) AppendUtf8(out, cp);
  return out;
}

}  // namespace engine
