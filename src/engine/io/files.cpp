/*
 * Reads whole files, replaces files atomically and vets relative paths before they are joined to a
 * root. Reading and writing report failure by returning false with a reason, while JoinUnderRoot
 * throws. The path check works on the text alone and never looks at the disk.
 */
#include "engine/io/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/io/path_text.h"

namespace engine {

namespace {
void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}
}  // namespace

bool ReadFile(const std::string& path, std::string& out, std::string* error) {
  // System calls end a path at its first zero byte and would open a different, shorter name.
  if (HasZeroByte(path)) {
    SetError(error, ZeroBytePathMessage("read", path));
    return false;
  }
  std::error_code ec;
  // On Linux a folder can be opened for reading and fails only at the read, so it is caught here
  // with a clear message.
  if (std::filesystem::is_directory(path, ec)) {
    SetError(error, "cannot read " + path + ": it is a folder");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetError(error, "cannot read " + path + ": " + std::strerror(errno));
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  // An empty file sets the fail bit on ss, not on in, so testing in alone lets it read as an empty
  // string.
  if (in.bad()) {
    SetError(error, "cannot read " + path + ": " + std::strerror(errno));
    return false;
  }
  out = std::move(ss).str();
  return true;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error) {
  namespace fs = std::filesystem;
  static std::atomic<unsigned> counter{0};
  if (HasZeroByte(path)) {
    SetError(error, ZeroBytePathMessage("write", path));
    return false;
  }
  std::error_code ec;
  fs::path target(path);
  // The error is not checked here: if the folder is missing, creating the temporary file fails and
  // reports it.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // A name of its own per writer, so two writers of one file never share a temporary.
  const std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
  auto fail = [&](const char* what) {
    // Taken before unlink, which may overwrite errno.
    std::string reason = std::strerror(errno);
    ::unlink(temp.c_str());
    SetError(error, "cannot write " + path + " (" + what + "): " + reason);
    return false;
  };
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("create");
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w < 0) {
      // Interrupted before any byte was written, so the same range is tried again.
      if (errno == EINTR) continue;
      ::close(fd);
      return fail("write");
    }
    // write may accept only part of the range; the loop goes on from where it stopped.
    p += w;
    left -= static_cast<size_t>(w);
  }
  // On disk before the rename: after a crash the file is the old one or the whole new one.
  if (::fsync(fd) != 0) {
    ::close(fd);
    return fail("flush");
  }
  if (::close(fd) != 0) return fail("close");
  // The temporary lies beside the target, so both are on one filesystem, as an atomic rename
  // requires.
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("rename");
  return true;
}

// Returns an empty string when the path is acceptable, else the reason for refusal.
std::string CheckRelativePath(std::string_view rel) {
  if (rel.empty()) return "empty path";
  if (rel.find('\0') != std::string_view::npos) return "path contains a NUL byte";
  if (rel.front() == '/' || rel.front() == '\\') return "absolute path";
  if (rel.size() >= 2 && std::isalpha(static_cast<unsigned char>(rel[0])) && rel[1] == ':')
    return "absolute path (drive letter)";
  // Number of folders below the root so far: "a/../b" goes 1, 0, 1 and passes, while "a/.." ends
  // at 0 and is refused as the root itself.
  int depth = 0;
  bool any = false;
  size_t start = 0;
  while (start <= rel.size()) {
    size_t end = rel.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = rel.size();
    std::string_view part = rel.substr(start, end - start);
    if (part == "..") {
      // Tested at each step, so "../a/b" is refused although it would end at depth 1.
      if (--depth < 0) return "leaves its root directory";
    } else if (!part.empty() && part != ".") {
      ++depth;
      any = true;
    }
    start = end + 1;
  }
  if (!any || depth == 0) return "names the root directory itself";
  return {};
}

std::filesystem::path JoinUnderRoot(const std::filesystem::path& root, std::string_view rel, std::string_view what) {
  std::string reason = CheckRelativePath(rel);
  // what names the kind of path in the message, for whoever catches the exception.
  if (!reason.empty()) throw UnsafePathError(fmt::format("refused {} \"{}\": {}", what, rel, reason));
  return (root / std::filesystem::path(std::string(rel))).lexically_normal();
}

}  // namespace engine
