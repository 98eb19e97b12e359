#pragma once
// Small file helpers of the update side: the three file names, whole-file reads, writes
// through a temporary file, and the "?v=" cache-breaking token.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace Tessel {

inline constexpr std::string_view kFilesTxt = "files.txt";
inline constexpr std::string_view kVersionTxt = "version.txt";
inline constexpr std::string_view kBuildVersionTxt = "buildversion.txt";

// The whole file as bytes; throws std::runtime_error with the path and reason.
std::string ReadWholeFile(const std::filesystem::path& file);
// Writes `bytes` to a temporary file beside `file`, flushes it and renames it over `file`,
// so the old content stays intact until the new one is complete. Throws std::runtime_error.
void WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes);

// "yyyymmddhhmmss" in local time, where both "mm" are minutes and "hh" is the hour on the
// 12-hour clock (01..12): the token only has to change from one run to the next.
std::string TimeToken(std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

}  // namespace Tessel
