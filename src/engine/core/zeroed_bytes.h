#pragma once
// Byte buffers that start zeroed without being written: large ones come straight from the
// kernel as zero pages (mmap), small ones from calloc, and a value-initialised byte is left as
// it came. A picture made at its size and then replaced (a texture about to load a file), or
// a frame buffer nothing draws into, then costs neither the page faults of zeroing it nor the
// memory: only the pages written are ever mapped.
//
// Growing one by resize() within its capacity after shrinking it would not zero the bytes it
// takes back: make a new one (ZeroedBytes(n)) to start afresh.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

template <class T>
struct ZeroedAllocator {
  static_assert(std::is_trivially_default_constructible_v<T>, "zero bytes must be a valid T");
  using value_type = T;
  // From here on the kernel's zero pages, below it calloc.
  static constexpr size_t kMapBytes = size_t{256} << 10;

  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    void* p = nullptr;
    if (bytes >= kMapBytes) {
      p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) p = nullptr;
    } else {
      p = std::calloc(n, sizeof(T));
    }
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) noexcept {
    if (n * sizeof(T) >= kMapBytes)
      ::munmap(p, n * sizeof(T));
    else
      std::free(p);
  }
  // Value-initialisation: the memory is zero already.
  template <class U>
  void construct(U*) noexcept {}
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const ZeroedAllocator<U>&) const noexcept {
    return true;
  }
};

using ZeroedBytes = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;

}  // namespace engine
