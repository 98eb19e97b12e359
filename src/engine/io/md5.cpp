#include "engine/io/md5.h"
#include "engine/io/path_text.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace engine {

namespace {

// From this size on a file is hashed through a mapping rather than read.
constexpr off_t kMapFrom = off_t{1} << 20;

struct EvpCtx {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~EvpCtx() { EVP_MD_CTX_free(ctx); }
};

std::string Hex(const unsigned char* d, unsigned n) {
  static const char* digits = "0123456789abcdef";
  std::string out(n * 2, '0');
  for (unsigned i = 0; i < n; ++i) {
    out[2 * i] = digits[d[i] >> 4];
    out[2 * i + 1] = digits[d[i] & 15];
  }
  return out;
}

std::string Finish(EVP_MD_CTX* ctx) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  if (EVP_DigestFinal_ex(ctx, digest, &len) != 1) throw std::runtime_error("EVP_DigestFinal_ex failed");
  return Hex(digest, len);
}

}  // namespace

std::string Md5Hex(std::string_view bytes) {
  EvpCtx c;
  if (!c.ctx || EVP_DigestInit_ex(c.ctx, EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(c.ctx, bytes.data(), bytes.size()) != 1)
    throw std::runtime_error("EVP md5 failed");
  return Finish(c.ctx);
}

std::string Md5File(const std::string& path) {
  RequireNoZeroByte("md5", path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  EvpCtx c;
  if (!c.ctx || EVP_DigestInit_ex(c.ctx, EVP_md5(), nullptr) != 1) throw std::runtime_error("EVP md5 failed");
  struct stat st {};
  // A large file is hashed where it lies in the page cache (mapped, read ahead in order):
  // no copy of every byte into a buffer first. A small one, or one that cannot be mapped (a
  // pipe), is read in blocks.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kMapFrom) {
    const size_t size = static_cast<size_t>(st.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (map != MAP_FAILED) {
      ::madvise(map, size, MADV_SEQUENTIAL);
      const bool ok = EVP_DigestUpdate(c.ctx, map, size) == 1;
      ::munmap(map, size);
      if (!ok) throw std::runtime_error("EVP md5 failed");
      return Finish(c.ctx);
    }
  }
  thread_local std::vector<unsigned char> block(64 * 1024);
  for (;;) {
    const ssize_t n = ::read(fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    if (n == 0) break;
    if (EVP_DigestUpdate(c.ctx, block.data(), static_cast<size_t>(n)) != 1) throw std::runtime_error("EVP md5 failed");
  }
  return Finish(c.ctx);
}

struct Md5Stream::Ctx {
  EvpCtx c;
  bool finished = false;  // a finished EVP context must not be fed or finished again
};

Md5Stream::Md5Stream() : ctx_(std::make_unique<Ctx>()) {
  if (!ctx_->c.ctx || EVP_DigestInit_ex(ctx_->c.ctx, EVP_md5(), nullptr) != 1)
    throw std::runtime_error("EVP md5 failed");
}

Md5Stream::~Md5Stream() = default;

void Md5Stream::Update(const void* data, size_t n) {
  if (ctx_->finished) throw std::logic_error("Md5Stream fed after Finish");
  if (EVP_DigestUpdate(ctx_->c.ctx, data, n) != 1) throw std::runtime_error("EVP md5 failed");
}

std::string Md5Stream::Finish() {
  if (ctx_->finished) throw std::logic_error("Md5Stream finished twice");
  ctx_->finished = true;
  return engine::Finish(ctx_->c.ctx);
}

}  // namespace engine
