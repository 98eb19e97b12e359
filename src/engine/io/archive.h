#pragma once
// Zip archives (libzip): the container of asset bundles and of the simulated phone package.
// A reader stays open for as long as it lives: reading one entry of an open archive costs
// about as much as reading a plain file, while opening one converts every entry's time.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct zip;
struct zip_file;
struct zip_stat;

namespace engine {

class ByteSource;

// libzip converts every entry's time with mktime; with TZ unset glibc re-reads
// /etc/localtime for each one. Call once at start-up: sets TZ=":/etc/localtime" when TZ is
// unset (local time stays the same, the file is read once).
void SetTimeZoneForArchives();

// Empty when the linked libzip reads entries packed with this zip method (store, deflate and
// bzip2 in Debian's build), else a sentence naming the method and those it reads.
std::string CheckCompressionMethod(int32_t method);
// "deflate", "bzip2", "LZMA"... for a zip method number.
std::string MethodName(int32_t method);

class ArchiveReader {
 public:
  // Null, with the reason in `error`, when the file is missing or not a zip archive.
  static std::unique_ptr<ArchiveReader> OpenFile(const std::string& path, std::string* error = nullptr);
  // Reads from bytes it keeps.
  static std::unique_ptr<ArchiveReader> OpenMemory(std::string bytes, std::string* error = nullptr);
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  bool Contains(std::string_view entry) const;
  // The whole entry. False, with the reason, when it is missing or unreadable.
  bool Read(std::string_view entry, std::string& out, std::string* error = nullptr) const;
  std::vector<std::string> EntryNames() const;
  // An entry stored without compression, read in place at any offset (a sound that streams
  // as it plays, a font): mapped from the archive's file (or viewed in the bytes it keeps), so
  // only what is read comes from the disk, else read through the archive, which it then keeps
  // open. Null, with the reason, when the entry is missing, compressed or encrypted, or
  // declares sizes the archive cannot hold.
  static std::shared_ptr<const ByteSource> StoredEntry(std::shared_ptr<const ArchiveReader> archive,
                                                       std::string_view entry, std::string* error = nullptr);
  const std::string& source() const { return source_; }  // path, or "(memory)"

  // No entry inflates to more than this (a bundle's largest picture or sound is far below).
  static constexpr uint64_t kMaxEntrySize = uint64_t{256} << 20;
  // Deflate makes at most about 1032 bytes of one packed byte: the first guess at an entry's
  // size when it declares more (its buffer grows with what it really inflates to).
  static constexpr uint64_t kFirstGuessRatio = 1032;

 private:
  ArchiveReader() = default;
  // Empty when the entry is one this reader takes (sizes, method, no encryption), else why not.
  std::string CheckEntry(const struct zip_stat& st) const;
  static std::string Inflate(struct zip_file* f, const struct zip_stat& st, std::string& out);
  int64_t ReadStoredAt(uint64_t index, uint64_t offset, void* out, size_t n) const;
  // Where a stored entry's bytes begin in the archive, from the local headers (which libzip
  // does not tell); nullopt when they cannot be found for certain.
  std::optional<uint64_t> StoredDataOffset(const struct zip_stat& st) const;
  // `n` bytes of the archive itself (its file, or the bytes it keeps) from `offset`.
  bool ReadRaw(int fd, uint64_t offset, void* out, size_t n) const;
  friend class StoredEntrySource;
  struct zip* zip_ = nullptr;
  std::string bytes_;  // the archive itself, when read from memory
  std::string source_;
  uint64_t archiveSize_ = 0;
  mutable std::mutex mutex_;  // a libzip archive is not safe for concurrent reads
};

// Builds an archive in memory. Entries get a fixed time, so packing the same input twice
// gives the same bytes (and the same MD5 in a manifest).
class ArchiveWriter {
 public:
  // Deflate, as the packer writes; bzip2 as other zip tools may.
  enum class Method { Deflate, Store, Bzip2 };
  void Add(std::string entry, std::string bytes, Method method = Method::Deflate) {
    entries_.emplace_back(std::move(entry), std::move(bytes));
    methods_.push_back(method);
  }
  // Without compression: for bytes that are compressed already (PNG, OGG...), which would
  // only cost an inflate on every read.
  void AddStored(std::string entry, std::string bytes) { Add(std::move(entry), std::move(bytes), Method::Store); }
  // The archive's bytes; false with the reason on failure.
  bool Finish(std::string& out, std::string* error = nullptr) const;
  // Writes the archive to a path (through a temporary file, then a rename).
  bool WriteFile(const std::string& path, std::string* error = nullptr) const;

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
  std::vector<Method> methods_;
};

}  // namespace engine
