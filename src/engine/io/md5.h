#pragma once
// MD5 through OpenSSL EVP, as 32 lowercase hex digits.
#include <memory>
#include <string>
#include <string_view>

namespace engine {

std::string Md5Hex(std::string_view bytes);
// Hashes the file as it reads it, in 64 KB blocks from a buffer reused by the thread (a
// fresh large buffer per call costs more than the hash of a small file). Throws
// std::runtime_error with the reason.
std::string Md5File(const std::string& path);

// An MD5 fed piece by piece (a body as it arrives).
class Md5Stream {
 public:
  Md5Stream();
  ~Md5Stream();
  Md5Stream(const Md5Stream&) = delete;
  Md5Stream& operator=(const Md5Stream&) = delete;
  void Update(const void* data, size_t n);
  // The digest of everything fed; the stream is spent afterwards.
  std::string Finish();

 private:
  struct Ctx;
  std::unique_ptr<Ctx> ctx_;
};

}  // namespace engine
