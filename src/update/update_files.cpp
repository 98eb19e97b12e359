/*
 * Wraps the engine's file calls so that a failure becomes an exception carrying the engine's error
 * text, and builds a token from the local time. No state is kept between calls.
 */
#include "update/update_files.h"

#include <ctime>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/io/files.h"

namespace Tessel {

std::string ReadWholeFile(const std::filesystem::path& file) {
  std::string bytes, error;
  if (!engine::ReadFile(file.string(), bytes, &error)) throw std::runtime_error(error);
  return bytes;
}

void WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes) {
  std::string error;
  if (!engine::WriteFileAtomic(file.string(), bytes, &error)) throw std::runtime_error(error);
}

std::string TimeToken(std::chrono::system_clock::time_point when) {
  std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  localtime_r(&t, &tm);
  // Hours 0 and 12 both print as 12, and 14 prints as 02.
  int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  return fmt::format("{:04}{:02}{:02}{:02}{:02}{:02}", tm.tm_year + 1900, tm.tm_min, tm.tm_mday, hour12, tm.tm_min,
                     tm.tm_sec);
}

}  // namespace Tessel
