#include "engine/io/body_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/io/download_temporaries.h"
#include "engine/io/md5_records.h"
#include "engine/io/web_request_access.h"

namespace engine {

namespace {
// A large body is handed to the disk in pieces of this size while it arrives. Left to the end,
// replacing the target by rename starts the writeback of the whole file (the file system's
// replace-by-rename guard) on the transfer thread, after the last byte: 70 of 370 ms of a
// 256 MB download. Small bodies never reach it.
constexpr uint64_t kWritebackPiece = 8u << 20;
}  // namespace

bool BodySink::Open() {
  if (fd >= 0) return true;
  tempPath = DownloadTemporaryFor(req->FilePath());
  fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    writeError = "cannot write " + req->FilePath().string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool BodySink::Write(const char* data, size_t n, std::string& memory) {
  if (!req->ToFile()) {
    memory.append(data, n);
    return true;
  }
  if (!Open()) return false;
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      writeError = "cannot write " + req->FilePath().string() + ": " + std::strerror(errno);
      return false;
    }
    if (hash) BodyHasher::Instance().Add(hash, data, static_cast<size_t>(w));
    data += w;
    n -= static_cast<size_t>(w);
    written_ += static_cast<uint64_t>(w);
  }
  if (written_ - writtenBack_ >= kWritebackPiece) StartWriteback();
  return true;
}

// Starts the writeback of what was written since the last piece and does not wait for it;
// the kernel's own writeback goes on as before where this is refused.
void BodySink::StartWriteback() {
  ::sync_file_range(fd, static_cast<off_t>(writtenBack_), static_cast<off_t>(written_ - writtenBack_),
                    SYNC_FILE_RANGE_WRITE);
  writtenBack_ = written_;
}

std::string BodySink::Commit() {
  if (!req->ToFile()) return {};
  if (!Open()) return writeError;
  if (::close(fd) != 0) {
    fd = -1;
    Discard();
    return "cannot write " + req->FilePath().string() + ": " + std::strerror(errno);
  }
  fd = -1;
  const bool hashed = hash != nullptr;
  std::string digest = hashed ? BodyHasher::Instance().Finish(hash) : std::string();
  hash.reset();  // finished: a digest is taken once
  const std::string& expected = WebRequestAccess::ExpectedMd5(*req);
  if (hashed && !expected.empty() && digest != expected) {
    Discard();
    return "MD5 of the body is " + digest + ", expected " + expected;
  }
  std::error_code ec;
  std::filesystem::rename(tempPath, req->FilePath(), ec);
  if (ec) {
    Discard();
    return "cannot write " + req->FilePath().string() + ": " + ec.message();
  }
  tempPath.clear();
  if (hashed) {
    Md5Records::Remember(req->FilePath().string(), digest);
    md5 = std::move(digest);
  } else {
    Md5Records::Forget(req->FilePath().string());
  }
  return {};
}

void BodySink::Discard() {
  if (hash) BodyHasher::Instance().Wait(hash);  // queued chunks still point at this job
  hash.reset();
  if (fd >= 0) ::close(fd);
  fd = -1;
  if (!tempPath.empty()) ::unlink(tempPath.c_str());
  tempPath.clear();
}

}  // namespace engine
