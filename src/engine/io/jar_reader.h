#pragma once
// Serves jar:file://<zip>!/<entry> requests on the transfer thread, from packages it keeps
// open: reading an entry of an open archive costs about a plain file read, and a package
// replaced on disk is reopened. Not thread-safe: the transfer thread owns it.
#include <sys/types.h>

#include <ctime>
#include <map>
#include <memory>
#include <string>

#include "engine/io/archive.h"

namespace engine {

class WebRequest;

class JarReader {
 public:
  // Reads the entry the request's jar: URL names into memory or its file, and finishes the
  // request (a malformed URL, a missing package or entry finish it with an error).
  void Serve(WebRequest& r);
  void Clear() { archives_.clear(); }

 private:
  struct OpenArchive {
    std::unique_ptr<ArchiveReader> reader;
    struct timespec mtime {};
    off_t size = 0;
  };

  const ArchiveReader* Archive(const std::string& path, std::string& error);
  void Read(WebRequest& r, const std::string& zipPath, const std::string& entry);

  std::map<std::string, OpenArchive> archives_;
};

}  // namespace engine
