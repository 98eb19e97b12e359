/*
 * Turns memory, borrowed bytes and file ranges into sources that are read through one interface.
 * Each ends up as a string view: ViewSource does the bounded copying and hands out the view, and
 * the classes derived from it differ in what keeps those bytes in place and how they are named.
 * The view is settled by the end of construction and reads change no member, so ReadAt takes no
 * lock.
 */
#include "engine/io/byte_source.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

namespace {

// Bytes in memory, read by copying out of their view.
class ViewSource : public ByteSource {
 public:
  explicit ViewSource(std::string_view bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  int64_t ReadAt(uint64_t offset, void* out, size_t n) const override {
    if (offset >= bytes_.size()) return 0;
    // The test above keeps this subtraction from wrapping. With 10 bytes, offset 8 and n 5, the
    // count is 2; offset 10 has already returned 0.
    const size_t count = std::min<size_t>(n, bytes_.size() - static_cast<size_t>(offset));
    std::memcpy(out, bytes_.data() + offset, count);
    return static_cast<int64_t>(count);
  }
  std::string_view Contiguous() const override { return bytes_; }

 protected:
  std::string_view bytes_;
};

// Keeps the bytes it views.
class MemorySource : public ViewSource {
 public:
  // The base is constructed before owned_, so it starts with an empty view and gets the real one
  // in the body. A view of the parameter would dangle after the move when a short string is stored
  // inside the string object itself.
  explicit MemorySource(std::string owned) : ViewSource({}), owned_(std::move(owned)) { bytes_ = owned_; }
  std::string Describe() const override { return "(memory)"; }

 private:
  std::string owned_;
};

// Views bytes someone else holds, and keeps that holder alive.
class KeptViewSource : public ViewSource {
 public:
  KeptViewSource(std::string_view bytes, std::shared_ptr<const void> owner, std::string what)
      : ViewSource(bytes), owner_(std::move(owner)), what_(std::move(what)) {}
  std::string Describe() const override { return what_; }

 private:
  // May be null, in which case the caller has to keep the bytes alive.
  std::shared_ptr<const void> owner_;
  std::string what_;
};

class MappedSource : public ViewSource {
 public:
  MappedSource(void* map, size_t mapLength, size_t skip, size_t size, std::string what)
      : ViewSource({static_cast<const char*>(map) + skip, size}),
        map_(map),
        mapLength_(mapLength),
        what_(std::move(what)) {}
  // Unmaps what mmap returned, not the view, which starts `skip` bytes further in.
  ~MappedSource() override { ::munmap(map_, mapLength_); }
  std::string Describe() const override { return what_; }

 private:
  void* map_;
  size_t mapLength_;
  std::string what_;
};

}  // namespace

std::shared_ptr<const ByteSource> MemoryBytes(std::string bytes) {
  return std::make_shared<MemorySource>(std::move(bytes));
}

std::shared_ptr<const ByteSource> ViewBytes(std::string_view bytes, std::shared_ptr<const void> owner,
                                            std::string what) {
  return std::make_shared<KeptViewSource>(bytes, std::move(owner), std::move(what));
}

std::shared_ptr<const ByteSource> MapFileBytes(const std::string& path, uint64_t offset, uint64_t size,
                                               std::string* error) {
  auto fail = [&](const char* what) -> std::shared_ptr<const ByteSource> {
    if (error) *error = std::string("cannot ") + what + " " + path + ": " + std::strerror(errno);
    return nullptr;
  };
  // mmap refuses a length of zero. The path is not opened here, so an empty range of a missing
  // file succeeds too.
  if (size == 0) return MemoryBytes({});
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("open");
  struct stat st {};
  // Subtracting after the first comparison avoids offset + size, which could overflow and seem to
  // fit.
  const bool fits = ::fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) >= offset &&
                    static_cast<uint64_t>(st.st_size) - offset >= size;
  const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  // mmap takes only offsets on a page boundary. With 4096-byte pages, offset 5000 gives start 4096
  // and skip 904, and the mapping is 904 bytes longer than the range asked for.
  const uint64_t start = offset / page * page, skip = offset - start;
  void* map =
      fits ? ::mmap(nullptr, static_cast<size_t>(size + skip), PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(start))
           : MAP_FAILED;
  // Kept because close may overwrite errno, which `fail` reads. A range that does not fit never
  // reached mmap, so it gets ERANGE instead.
  const int saved = errno;
  ::close(fd);
  errno = fits ? saved : ERANGE;
  if (map == MAP_FAILED) return fail(fits ? "map" : "map past the end of");
  return std::make_shared<MappedSource>(map, static_cast<size_t>(size + skip), static_cast<size_t>(skip),
                                        static_cast<size_t>(size), path);
}

}  // namespace engine
