#pragma once
// Bytes read at any offset: bytes in memory, or an entry of an open archive that is stored
// without compression. A sound that streams reads its file through one as it plays, so a
// long piece of music is never held whole, decoded or not.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t size() const = 0;
  // Up to `n` bytes from `offset` into `out`: the count read (0 at the end), or -1 when the
  // bytes cannot be read. Safe from any thread.
  virtual int64_t ReadAt(uint64_t offset, void* out, size_t n) const = 0;
  // What the bytes are, for messages ("(memory)", or the archive and entry).
  virtual std::string Describe() const = 0;
  // All the bytes at once when they lie in memory (kept, viewed or mapped from a file) for as
  // long as the source lives; empty when they can only be read piece by piece.
  virtual std::string_view Contiguous() const { return {}; }
};

// Keeps the bytes.
std::shared_ptr<const ByteSource> MemoryBytes(std::string bytes);
// Reads `bytes` without a copy: they must outlive the source, or be held by `owner`, which the
// source keeps alive (a string, an archive). `what` names them in messages.
std::shared_ptr<const ByteSource> ViewBytes(std::string_view bytes, std::shared_ptr<const void> owner = nullptr,
                                            std::string what = "(memory)");
// `size` bytes of a file from `offset`, mapped (read-only, copy-on-write) rather than read:
// only the pages touched come from the disk. Null, with the reason, when it cannot be mapped.
// The file must not shrink under the mapping (files here are replaced by a rename).
std::shared_ptr<const ByteSource> MapFileBytes(const std::string& path, uint64_t offset, uint64_t size,
                                               std::string* error = nullptr);

}  // namespace engine
