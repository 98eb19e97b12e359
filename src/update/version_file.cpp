/*
 * Splits a version text at "|" and reads its fields by position, writes the stored form and
 * matches review entries. The readers share one splitter, which yields at least one field even for
 * empty text, so field 0 needs no check. Only the content version is validated; other fields pass
 * through unchanged.
 */
#include "update/version_file.h"

#include <fmt/format.h>

#include <charconv>

#include "engine/core/log_text.h"

namespace Tessel {

namespace {

// Empty fields are kept: "7||a" gives "7", "" and "a". The views point into `text`, which must
// outlive them.
std::vector<std::string_view> Fields(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t p = text.find('|', start);
    if (p == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, p - start));
    start = p + 1;
  }
}

// A server's text in an error: a binary reply (a compressed one, a captive portal's
// picture) must not put raw bytes into the log.
std::string Shown(std::string_view s) { return engine::LogText(s, 40); }

}  // namespace

int64_t ParseContentVersion(std::string_view text, std::string_view source) {
  std::string_view f = Fields(text)[0];
  constexpr std::string_view blanks = " \t\n\v\f\r";
  size_t b = f.find_first_not_of(blanks);
  size_t e = f.find_last_not_of(blanks);
  // An all-blank field gives npos, and substr(npos) would throw std::out_of_range instead of
  // VersionError.
  std::string_view num = b == std::string_view::npos ? std::string_view() : f.substr(b, e - b + 1);
  // from_chars accepts a leading "-" but no "+".
  if (!num.empty() && num[0] == '+') num.remove_prefix(1);
  int64_t value = 0;
  auto [ptr, ec] = std::from_chars(num.data(), num.data() + num.size(), value);
  // The end check refuses "12x", where from_chars stops after 12 without an error.
  if (num.empty() || ec != std::errc() || ptr != num.data() + num.size())
    throw VersionError(fmt::format("{}: content version \"{}\" is not a 64-bit number", source, Shown(f)));
  return value;
}

std::string GameVersionField(std::string_view text) {
  auto f = Fields(text);
  // "1007|" gives an empty text; "0" stands in only when the separator is missing.
  return f.size() > 1 ? std::string(f[1]) : std::string("0");
}

std::vector<std::string> ReviewEntries(std::string_view text) {
  auto f = Fields(text);
  std::vector<std::string> out;
  for (size_t i = 2; i < f.size(); ++i) out.emplace_back(f[i]);
  return out;
}

ServerVersion ParseServerVersion(std::string_view text, std::string_view source) {
  ServerVersion v;
  v.newver = ParseContentVersion(text, source);
  v.gameVersion = GameVersionField(text);
  v.channels = ReviewEntries(text);
  return v;
}

std::string FormatStoredVersion(int64_t newver, std::string_view gameVersion) {
  return fmt::format("{}|{}", newver, gameVersion);
}

bool IsUnderReview(const std::vector<std::string>& channels, std::string_view subChannel,
                   std::string_view buildVersion) {
  std::string wanted = fmt::format("{}:{}", subChannel, buildVersion);
  for (const std::string& c : channels)
    if (c == wanted) return true;
  return false;
}

}  // namespace Tessel
