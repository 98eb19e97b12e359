#include "sdk/screen_shot_file.h"

#include <filesystem>
#include <stdexcept>

#include "engine/io/archive.h"
#include "engine/render/screen_capture.h"
#include "framework/util.h"

namespace fs = std::filesystem;

namespace qelsdk {

std::string PathUnderDataDirectory(const std::string& rel, std::string& reason) {
  if (rel.empty()) {
    reason = "empty path";
    return {};
  }
  if (rel.find('\0') != std::string::npos) {
    reason = "path holds a NUL byte";
    return {};
  }
  // Backslashes count as separators too, so a Windows-style "..\\x" cannot slip past.
  std::string unified = rel;
  for (char& c : unified)
    if (c == '\\') c = '/';
  fs::path r(unified);
  if (r.is_absolute() || r.has_root_name() || (unified.size() > 1 && unified[1] == ':')) {
    reason = "absolute path";
    return {};
  }
  fs::path norm = r.lexically_normal();
  if (norm.empty() || norm == "." || *norm.begin() == "..") {
    reason = "path leaves the data directory";
    return {};
  }
  if (!norm.has_filename()) {
    reason = "path names a directory";
    return {};
  }
  return (fs::path(Tessel::Util::DataPath()) / norm).string();
}

void WriteScreenJpeg(const std::string& fullPath) {
  std::string error;
  if (!engine::WriteFileAtomic(fullPath, engine::CaptureScreenJpeg(75), &error)) throw std::runtime_error(error);
}

}  // namespace qelsdk
