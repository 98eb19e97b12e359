#pragma once
// Where a request's body goes: into memory, or into a temporary file beside the target that
// replaces the target only when the whole body arrived (and, when hashed, matched its MD5).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/io/body_hasher.h"

namespace engine {

class WebRequest;

struct BodySink {
  WebRequest* req = nullptr;
  std::string tempPath;
  int fd = -1;
  std::string writeError;
  std::shared_ptr<BodyHasher::Job> hash;  // set when the body is hashed while received
  std::string md5;                        // its digest once committed

  // Appends to `memory` for a memory request, else writes to the temporary file (opened on
  // the first chunk). False with writeError set when the file cannot be written.
  bool Write(const char* data, size_t n, std::string& memory);
  // Moves the temporary file into place. Returns an error text or "".
  std::string Commit();
  // Drops the temporary file.
  void Discard();
  ~BodySink() { Discard(); }

 private:
  bool Open();
  void StartWriteback();

  uint64_t written_ = 0;      // bytes written to the temporary file
  uint64_t writtenBack_ = 0;  // of those, how many were handed to the disk early
};

}  // namespace engine
