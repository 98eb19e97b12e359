#include "engine/io/md5.h"
#include "engine/core/ascii.h"
#include "engine/io/path_text.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace engine {

namespace {

// From this size on a file is hashed through a mapping rather than read.
constexpr off_t kMapFrom = off_t{1} << 20;
// From this size on the mapping's page tables are filled by a second thread as it is hashed.
constexpr size_t kFillAheadFrom = size_t{8} << 20;

// Fills the page tables of a mapping of the page cache from its start on, on a thread of its
// own, ahead of the one hashing it: the hash then takes no page fault, and the filling (about
// 12 ms for 128 MB, a tenth of hashing it) runs beside it instead of before it, as a whole
// MAP_POPULATE would. Where the kernel cannot do it (MADV_POPULATE_READ is Linux 5.14 on) or
// no thread can be made, the hash faults its pages in itself, read ahead in order.
class FillAhead {
 public:
  FillAhead(const void* map, size_t size) {
#ifdef MADV_POPULATE_READ
    try {
      thread_ = std::thread([this, base = static_cast<char*>(const_cast<void*>(map)), size] {
        constexpr size_t kStep = size_t{2} << 20;
        for (size_t at = 0; at < size && !stop_.load(std::memory_order_relaxed); at += kStep)
          if (::madvise(base + at, std::min(kStep, size - at), MADV_POPULATE_READ) != 0) return;
      });
    } catch (const std::system_error&) {
    }
#else
    (void)map;
    (void)size;
#endif
  }
  ~FillAhead() {
    stop_.store(true, std::memory_order_relaxed);
    if (thread_.joinable()) thread_.join();
  }
  FillAhead(const FillAhead&) = delete;
  FillAhead& operator=(const FillAhead&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct EvpCtx {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~EvpCtx() { EVP_MD_CTX_free(ctx); }
};

std::string Finish(EVP_MD_CTX* ctx) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  if (EVP_DigestFinal_ex(ctx, digest, &len) != 1) throw std::runtime_error("EVP_DigestFinal_ex failed");
  return LowerHex(digest, len);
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
    const bool fillAhead = size >= kFillAheadFrom;
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | (fillAhead ? 0 : MAP_POPULATE), fd, 0);
    if (map != MAP_FAILED) {
      ::madvise(map, size, MADV_SEQUENTIAL);
      bool ok = false;
      {
        std::unique_ptr<FillAhead> filler = fillAhead ? std::make_unique<FillAhead>(map, size) : nullptr;
        ok = EVP_DigestUpdate(c.ctx, map, size) == 1;
      }  // the filler is done with the mapping before it goes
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
