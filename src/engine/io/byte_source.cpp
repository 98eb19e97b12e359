#include "engine/io/byte_source.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Reads a view; keeps the bytes it views when it was given them.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view view) : bytes_(view) {}
  explicit MemorySource(std::string owned) : owned_(std::move(owned)), bytes_(owned_) {}
  uint64_t size() const override { return bytes_.size(); }
  int64_t ReadAt(uint64_t offset, void* out, size_t n) const override {
    if (offset >= bytes_.size()) return 0;
    const size_t count = std::min<size_t>(n, bytes_.size() - static_cast<size_t>(offset));
    std::memcpy(out, bytes_.data() + offset, count);
    return static_cast<int64_t>(count);
  }
  std::string Describe() const override { return "(memory)"; }

 private:
  std::string owned_;
  std::string_view bytes_;
};

}  // namespace

std::shared_ptr<const ByteSource> MemoryBytes(std::string bytes) {
  return std::make_shared<MemorySource>(std::move(bytes));
}

std::shared_ptr<const ByteSource> ViewBytes(std::string_view bytes) { return std::make_shared<MemorySource>(bytes); }

}  // namespace engine
