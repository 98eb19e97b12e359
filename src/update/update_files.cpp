#include "update/update_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/io/archive.h"

namespace Tessel {

std::string ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(fmt::format("cannot read {}: {}", file.string(), std::strerror(errno)));
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw std::runtime_error(fmt::format("cannot read {}", file.string()));
  return ss.str();
}

void WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes) {
  std::string error;
  if (!engine::WriteFileAtomic(file.string(), bytes, &error)) throw std::runtime_error(error);
}

std::string TimeToken(std::chrono::system_clock::time_point when) {
  std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  localtime_r(&t, &tm);
  int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  return fmt::format("{:04}{:02}{:02}{:02}{:02}{:02}", tm.tm_year + 1900, tm.tm_min, tm.tm_mday, hour12, tm.tm_min,
                     tm.tm_sec);
}

}  // namespace Tessel
