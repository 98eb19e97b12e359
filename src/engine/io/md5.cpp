#include "engine/io/md5.h"
#include "engine/core/ascii.h"
#include "engine/io/path_text.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace engine {

namespace {

// A file is read in blocks that stay in the processor's cache.
constexpr size_t kBlock = 64 * 1024;
// From this size on a file is hashed where it lies in the page cache, window by window (MapAhead).
constexpr off_t kMapFrom = off_t{8} << 20;

// Maps a large file window by window on a thread of its own, filling each window's page tables
// (MADV_POPULATE_READ) while the thread hashing reads the window before it: the hash reads the
// page cache in place, with no copy into a buffer and no page fault, and the filling (about a
// tenth of the hash) runs beside it. At most two windows are mapped at once, so the memory
// taken is theirs, not the whole file's. Where the kernel cannot fill them (Linux 5.14 on),
// the hash faults the pages in itself, read ahead in order.
class MapAhead {
 public:
  // Throws std::system_error when no thread can be made.
  MapAhead(int fd, size_t size) : fd_(fd), size_(size), thread_([this] { Run(); }) {}
  ~MapAhead() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
    for (uint64_t n = handedBack_; n < mapped_; ++n) Unmap(windows_[n % 2]);
  }
  MapAhead(const MapAhead&) = delete;
  MapAhead& operator=(const MapAhead&) = delete;

  // The next window's bytes, empty at the end of the file; the one returned before is
  // unmapped. A window that cannot be mapped: empty, with its errno in `error`.
  std::span<const unsigned char> Next(int& error) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (holding_) {
      Unmap(windows_[handedBack_ % 2]);
      ++handedBack_;
      changed_.notify_all();
    }
    changed_.wait(lock, [this] { return mapped_ > handedBack_; });
    holding_ = true;
    const Window& w = windows_[handedBack_ % 2];
    error = w.error;
    return {static_cast<const unsigned char*>(w.bytes), w.length};
  }

 private:
  static constexpr size_t kWindow = size_t{8} << 20;
  struct Window {
    void* bytes = nullptr;
    size_t length = 0;  // 0: the end of the file, or a window that could not be mapped
    int error = 0;
  };

  static void Unmap(const Window& w) {
    if (w.length > 0) ::munmap(w.bytes, w.length);
  }

  void Run() {
    for (uint64_t n = 0;; ++n) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || n - handedBack_ < 2; });
        if (stop_) return;
      }
      Window w;
      const size_t at = n * kWindow;
      if (at < size_) {
        const size_t length = std::min(kWindow, size_ - at);
        void* bytes = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd_, static_cast<off_t>(at));
        if (bytes == MAP_FAILED) {
          w.error = errno;
        } else {
          w = {bytes, length, 0};
          ::madvise(bytes, length, MADV_SEQUENTIAL);
#ifdef MADV_POPULATE_READ
          ::madvise(bytes, length, MADV_POPULATE_READ);
#endif
        }
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        windows_[n % 2] = w;
        mapped_ = n + 1;
      }
      changed_.notify_all();
      if (w.length == 0) return;  // the end, or an error the hashing thread reports
    }
  }

  const int fd_;
  const size_t size_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Window windows_[2];
  uint64_t mapped_ = 0, handedBack_ = 0;  // windows mapped; windows hashed and unmapped
  bool holding_ = false, stop_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

// Owns the context; a failed allocation leaves `ctx` null, which the users check before the first
// call, and EVP_MD_CTX_free accepts null.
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
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  auto fail = [&path](int error) { return std::runtime_error("cannot read " + path + ": " + std::strerror(error)); };
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kMapFrom) {
    std::unique_ptr<MapAhead> ahead;
    try {
      ahead = std::make_unique<MapAhead>(fd, static_cast<size_t>(st.st_size));
    } catch (const std::system_error&) {  // no thread to be had: read here, below
    }
    if (ahead) {
      int error = 0;
      for (std::span<const unsigned char> w; !(w = ahead->Next(error)).empty();)
        if (EVP_DigestUpdate(c.ctx, w.data(), w.size()) != 1) throw std::runtime_error("EVP md5 failed");
      if (error != 0) throw fail(error);
      return Finish(c.ctx);
    }
  }
  thread_local std::vector<unsigned char> block(kBlock);
  for (;;) {
    const ssize_t n = ::read(fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw fail(errno);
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
  // Set before the call, so a stream whose final step threw counts as spent too.
  ctx_->finished = true;
  // Qualified, because the plain name would find this method.
  return engine::Finish(ctx_->c.ctx);
}

}  // namespace engine
