/*
 * Turns a relative path from a message into a full path under the data directory, or a reason for
 * refusal, and writes the current screen there as a JPEG.
 */
#include "sdk/screen_shot_file.h"

#include <filesystem>
#include <stdexcept>

#include "engine/io/archive.h"
#include "engine/io/files.h"
#include "engine/render/screen_capture.h"
#include "framework/util.h"

namespace fs = std::filesystem;

namespace qelsdk {

std::string PathUnderDataDirectory(const std::string& rel, std::string& reason) {
  reason = engine::CheckRelativePath(rel);
  if (!reason.empty()) return {};
  // Backslashes count as separators, as in the check, so a Windows-style "a\\x" names a/x.
  std::string unified = rel;
  for (char& c : unified)
    if (c == '\\') c = '/';
  fs::path norm = fs::path(unified).lexically_normal();
  // Normalising turns "a/../b/x.jpg" into "b/x.jpg" but keeps a trailing slash, so "shots/" has no
  // file name and is refused.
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
