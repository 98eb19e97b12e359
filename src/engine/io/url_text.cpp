/*
 * Builds and takes apart the URL texts for local files and zip entries. FileUrl makes a path
 * absolute and escapes it through EscapeUrlPath. ParseJarUrl splits the raw text first and only
 * then runs PercentDecode on each half, so an escaped "!" cannot be mistaken for the separator.
 */
#include "engine/io/url_text.h"

#include <cctype>

namespace engine {

std::string FileUrl(const std::filesystem::path& path) {
  return "file://" + EscapeUrlPath(std::filesystem::absolute(path).generic_string());
}

std::string EscapeUrlPath(std::string_view path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  // The unsigned type keeps bytes from 0x80 up valid for isalnum and for the table index; '#' is
  // 0x23, so it becomes "%23".
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

std::string PercentDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      int h = hex(s[i + 1]);
      int l = hex(s[i + 2]);
      if (h >= 0 && l >= 0) {
        out.push_back(static_cast<char>(h * 16 + l));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

bool ParseJarUrl(std::string_view url, std::string& zipPath, std::string& entry) {
  if (!url.starts_with("jar:file://")) return false;
  std::string_view rest = url.substr(11);
  size_t bang = rest.find("!/");
  if (bang == std::string_view::npos) return false;
  std::string_view file = rest.substr(0, bang);
  // Drops nine of the ten characters so the slash stays: "localhost/a.zip" becomes "/a.zip".
  if (file.starts_with("localhost/")) file.remove_prefix(9);
  zipPath = PercentDecode(file);
  entry = PercentDecode(rest.substr(bang + 2));
  return !zipPath.empty() && !entry.empty();
}

}  // namespace engine
