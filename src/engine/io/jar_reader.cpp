/*
 * Answers requests for a zip entry, from a small cache of open archives keyed by package path. A
 * request goes from URL parsing to the archive lookup, then the entry is read whole and handed
 * over in memory or written to a file through a BodySink. Each path through the code ends in one
 * Finish call, whether it succeeds or fails.
 */
#include "engine/io/jar_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/io/body_sink.h"
#include "engine/io/url_text.h"
#include "engine/io/web_request_access.h"

namespace engine {

namespace {
constexpr size_t kJarChunk = 256 * 1024;
constexpr size_t kMaxOpenArchives = 8;
}  // namespace

void JarReader::Serve(WebRequest& r) {
  std::string zipPath, entry;
  if (!ParseJarUrl(r.Url(), zipPath, entry)) {
    WebRequestAccess::Finish(r, WebRequest::Result::ConnectionError,
                             "malformed jar URL (expected jar:file://<zip>!/<entry>): " + r.Url(), 0, true);
    return;
  }
  Read(r, zipPath, entry);
}

const ArchiveReader* JarReader::Archive(const std::string& path, std::string& error) {
  // Checked on each request, so a package deleted from disk fails even while its archive is still
  // cached.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = "cannot open package " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  auto it = archives_.find(path);
  if (it != archives_.end()) {
    if (it->second.size == st.st_size && it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
        it->second.mtime.tv_nsec == st.st_mtim.tv_nsec)
      return it->second.reader.get();
    // Dropped before reopening, so a failed open leaves no outdated archive behind.
    archives_.erase(it);
  }
  std::string why;
  std::unique_ptr<ArchiveReader> reader = ArchiveReader::OpenFile(path, &why);
  if (!reader) {
    error = "cannot open package " + path + ": " + why;
    return nullptr;
  }
  // The map is ordered by path, so this drops the alphabetically first package, not the least
  // used. Doing it before the insert keeps the new archive from being the one dropped.
  if (archives_.size() >= kMaxOpenArchives) archives_.erase(archives_.begin());
  const ArchiveReader* raw = reader.get();
  // Keeps the stat taken before the open: if the package was replaced in between, the next request
  // sees a different time or size and reopens it. The returned pointer lasts only until this entry
  // is erased.
  archives_[path] = OpenArchive{std::move(reader), st.st_mtim, st.st_size};
  return raw;
}

void JarReader::Read(WebRequest& r, const std::string& zipPath, const std::string& entry) {
  using R = WebRequest::Result;
  std::string error;
  const ArchiveReader* archive = Archive(zipPath, error);
  if (!archive) {
    WebRequestAccess::Finish(r, R::DataError, error, 0, true);
    return;
  }
  if (!archive->Contains(entry)) {
    WebRequestAccess::Finish(r, R::DataError, "no entry " + entry + " in " + zipPath, 0, true);
    return;
  }
  std::string bytes;
  if (!archive->Read(entry, bytes, &error)) {
    WebRequestAccess::Finish(r, R::DataError, "cannot read " + entry + " in " + zipPath + ": " + error, 0, true);
    return;
  }
  WebRequestAccess::SetTotal(r, static_cast<int64_t>(bytes.size()));
  R result = R::Success;
  if (!r.ToFile()) {
    WebRequestAccess::Body(r) = std::move(bytes);
    // Counted from the request, since `bytes` has been moved from.
    WebRequestAccess::AddReceived(r, r.Text().size());
    WebRequestAccess::ReportProgress(r);
  } else {
    BodySink sink;
    sink.req = &r;
    if (WebRequestAccess::HashBody(r)) sink.hash = std::make_shared<BodyHasher::Job>();
    std::string unused;
    // A 600 KB entry goes out as 256, 256 and 88 KB, with an abort check before each. An empty
    // entry skips the loop and still reaches Commit.
    for (size_t at = 0; at < bytes.size() && result == R::Success; at += kJarChunk) {
      if (WebRequestAccess::AbortRequested(r)) {
        result = R::Aborted;
        error = "aborted";
        break;
      }
      size_t n = std::min(kJarChunk, bytes.size() - at);
      if (!sink.Write(bytes.data() + at, n, unused)) {
        result = R::DataError;
        error = sink.writeError;
        break;
      }
      WebRequestAccess::AddReceived(r, n);
      WebRequestAccess::ReportProgress(r);
    }
    if (result == R::Success) {
      // A failed commit turns the request into a DataError.
      error = sink.Commit();
      if (!error.empty()) result = R::DataError;
      WebRequestAccess::SetMd5(r, sink.md5);
    } else {
      sink.Discard();
    }
  }
  WebRequestAccess::Finish(r, result, std::move(error), 0, true);
}

}  // namespace engine
