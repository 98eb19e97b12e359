#pragma once
// The URL texts of web requests: local paths as file:// URLs, escaped path segments, and the
// jar:file://<zip>!/<entry> form that names an entry of a package.
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// "file:///abs/path" for a local path (made absolute), with unsafe characters %-escaped.
std::string FileUrl(const std::filesystem::path& path);

// A relative path ("a b/x#1.png") as the path part of a URL: each segment between the
// slashes %-escaped byte by byte except for unreserved characters, the slashes kept.
std::string EscapeUrlPath(std::string_view path);

// "%XY" sequences decoded; a '%' without two hexadecimal digits after it is kept as it is.
std::string PercentDecode(std::string_view s);

// jar:file://<zip>!/<entry> -> the zip's path and the entry's name, both decoded.
// False when `url` is not of that form or either part is empty.
bool ParseJarUrl(std::string_view url, std::string& zipPath, std::string& entry);

}  // namespace engine
