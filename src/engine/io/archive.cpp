/*
 * Reads and builds zip archives through libzip. A reader wraps one open handle, from a file or
 * from bytes it owns, and takes its mutex around the libzip calls made on it. Whole entries pass
 * through a check of their declared sizes and method, then inflate into a growing buffer. Stored
 * entries can instead be served in place: their data is located in the archive and viewed or
 * mapped, with reads through libzip as the fallback. The writer only collects entries; the archive
 * is produced when Finish runs, and WriteFile puts that result on disk.
 */
#include "engine/io/archive.h"

#include "engine/io/byte_source.h"
#include "engine/io/files.h"
#include "engine/io/path_text.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <fstream>

namespace engine {

namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string ZipErrorText(int code) {
  zip_error_t ze;
  zip_error_init_with_code(&ze, code);
  // Copied into a string before zip_error_fini, which may free the text that zip_error_strerror
  // points to.
  std::string text = zip_error_strerror(&ze);
  zip_error_fini(&ze);
  return text;
}

// Zip method numbers newer than this libzip's header names.
constexpr int32_t kMethodZstd = 93;
constexpr int32_t kMethodAes = 99;

// 2000-01-01 00:00:00 UTC: any fixed time keeps packed archives reproducible.
constexpr time_t kEntryTime = 946684800;

}  // namespace

void SetTimeZoneForArchives() {
  // A TZ that is already set, even to an empty value, is left alone.
  if (!std::getenv("TZ")) setenv("TZ", ":/etc/localtime", 0);
}

std::unique_ptr<ArchiveReader> ArchiveReader::OpenFile(const std::string& path, std::string* error) {
  int code = 0;
  // zip_open reports failure as a plain int, not a zip_error_t, which is why ZipErrorText exists.
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!z) {
    SetError(error, "cannot open archive " + path + ": " + ZipErrorText(code));
    return nullptr;
  }
  std::unique_ptr<ArchiveReader> r(new ArchiveReader);
  r->zip_ = z;
  r->source_ = path;
  std::error_code ec;
  r->archiveSize_ = std::filesystem::file_size(path, ec);
  // Zero stands for an unknown size: CheckEntry then skips its packed-size limit and
  // StoredDataOffset gives up.
  if (ec) r->archiveSize_ = 0;
  return r;
}

std::unique_ptr<ArchiveReader> ArchiveReader::OpenMemory(std::string bytes, std::string* error) {
  std::unique_ptr<ArchiveReader> r(new ArchiveReader);
  // The bytes must be in their final place before libzip is given a pointer to them: it makes no
  // copy, and the 0 passed below tells it not to free them. bytes_ must not change while zip_ is
  // open.
  r->bytes_ = std::move(bytes);
  r->source_ = "(memory)";
  r->archiveSize_ = r->bytes_.size();
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* src = zip_source_buffer_create(r->bytes_.data(), r->bytes_.size(), 0, &ze);
  if (!src) {
    SetError(error, std::string("cannot read archive from memory: ") + zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return nullptr;
  }
  r->zip_ = zip_open_from_source(src, ZIP_RDONLY, &ze);
  if (!r->zip_) {
    SetError(error, std::string("cannot read archive from memory: ") + zip_error_strerror(&ze));
    // Only a successful open takes over the source, so here it is still ours to free.
    zip_source_free(src);
    zip_error_fini(&ze);
    return nullptr;
  }
  zip_error_fini(&ze);
  return r;
}

ArchiveReader::~ArchiveReader() {
  // Closes without writing anything. This runs before the members are destroyed, so bytes_ is
  // still there for a handle that reads from it.
  if (zip_) zip_discard(zip_);
}

bool ArchiveReader::Contains(std::string_view entry) const {
  std::lock_guard lock(mutex_);
  // The string copy supplies the terminating null that a string_view does not promise.
  return zip_name_locate(zip_, std::string(entry).c_str(), 0) >= 0;
}

bool ArchiveReader::Read(std::string_view entry, std::string& out, std::string* error) const {
  std::lock_guard lock(mutex_);
  std::string name(entry);
  zip_int64_t index = zip_name_locate(zip_, name.c_str(), 0);
  if (index < 0) {
    SetError(error, "no entry '" + name + "' in " + source_);
    return false;
  }
  // For failures after the entry was found: clears `out`, so no half-read contents are left in it.
  // A missing entry returns earlier and leaves `out` as it was.
  auto fail = [&](const std::string& why) {
    SetError(error, "cannot read entry '" + name + "' of " + source_ + ": " + why);
    out.clear();
    return false;
  };
  zip_stat_t st;
  zip_stat_init(&st);
  // A size is required, because the checks and the inflating loop both depend on it.
  if (zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    return fail(zip_strerror(zip_));
  if (std::string why = CheckEntry(st); !why.empty()) return fail(why);
  zip_file_t* f = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
  if (!f) return fail(zip_strerror(zip_));
  std::string why = Inflate(f, st, out);
  zip_fclose(f);
  return why.empty() || fail(why);
}

// What an entry declares comes from the archive itself, which may be forged: what it takes
// from the archive must fit in the archive, what it inflates to must stay under the cap, and
// its method must be one the linked libzip reads.
std::string ArchiveReader::CheckEntry(const zip_stat_t& st) const {
  // Without a packed size the full size stands in, which is exact for a stored entry.
  const zip_uint64_t comp = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : st.size;
  if (st.size > kMaxEntrySize)
    return "it declares " + std::to_string(st.size) + " bytes, more than the limit of " + std::to_string(kMaxEntrySize);
  if (archiveSize_ && comp > archiveSize_)
    return "it declares " + std::to_string(comp) + " packed bytes, more than the archive's " +
           std::to_string(archiveSize_);
  if (st.valid & ZIP_STAT_COMP_METHOD) {
    if (st.comp_method == ZIP_CM_STORE && st.size > comp)
      return "it declares " + std::to_string(st.size) + " bytes from " + std::to_string(comp) +
             " packed bytes, stored as they are";
    if (std::string why = CheckCompressionMethod(st.comp_method); !why.empty()) return why;
  }
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
    return "it is encrypted (bundles are not)";
  return {};
}

// Inflates into `out`, which grows with the bytes that actually come: a first guess from
// deflate's best ratio (about 1032 to 1) serves nearly every entry in one allocation, and
// an entry packed tighter (bzip2 packs seconds of silence 5000 to 1) grows past it. Reading
// stops at the size the entry declares, which is under the cap.
std::string ArchiveReader::Inflate(zip_file_t* f, const zip_stat_t& st, std::string& out) {
  const zip_uint64_t comp = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : st.size;
  // The comparison comes before the multiplication, so a huge declared packed size cannot overflow
  // it. With 1000 packed bytes the guess is 1,036,096; an entry declaring 5,000,000 starts there
  // and doubles twice, to 4,144,384, before the last step stops at 5,000,000. The added 4096 keeps
  // the guess above zero for an entry with no packed bytes, since doubling zero would never grow.
  const zip_uint64_t guess = comp >= kMaxEntrySize / kFirstGuessRatio ? st.size : comp * kFirstGuessRatio + 4096;
  try {
    out.resize(std::min<zip_uint64_t>(st.size, guess));
    zip_uint64_t done = 0;
    while (done < st.size) {
      if (done == out.size()) out.resize(std::min<zip_uint64_t>(st.size, out.size() * 2));
      zip_int64_t n = zip_fread(f, out.data() + done, out.size() - done);
      if (n < 0) return zip_file_strerror(f);
      // The data ended early; the comparison after the loop turns this into an error.
      if (n == 0) break;
      done += static_cast<zip_uint64_t>(n);
    }
    if (done != st.size)
      return "it inflates to " + std::to_string(done) + " bytes, not the " + std::to_string(st.size) + " it declares";
    // One more read meets the end, where libzip checks the entry's CRC; a byte there means
    // the entry holds more than it declares.
    char more = 0;
    // Needed even when the sizes agree, since the loop stops at the declared size without having
    // met the end.
    zip_int64_t n = zip_fread(f, &more, 1);
    if (n < 0) return zip_file_strerror(f);
    if (n > 0) return "it inflates to more than the " + std::to_string(st.size) + " bytes it declares";
  } catch (const std::bad_alloc&) {
    return "out of memory for " + std::to_string(st.size) + " bytes";
  }
  return {};
}

std::string CheckCompressionMethod(int32_t method) {
  // The 0 asks about reading; libzip answers separately for writing.
  if (zip_compression_method_supported(method, 0)) return {};
  std::string readable;
  // Asked of libzip at run time, so the list in the message follows the library actually linked.
  for (int32_t m : {ZIP_CM_STORE, ZIP_CM_DEFLATE, ZIP_CM_DEFLATE64, ZIP_CM_BZIP2, ZIP_CM_LZMA, ZIP_CM_LZMA2,
                    kMethodZstd, ZIP_CM_XZ})
    if (zip_compression_method_supported(m, 0)) readable += (readable.empty() ? "" : ", ") + MethodName(m);
  return "it is packed with " + MethodName(method) + " (zip method " + std::to_string(method) +
         "), which this build of libzip cannot read (it reads " + readable + ")";
}

std::string MethodName(int32_t method) {
  switch (method) {
    case ZIP_CM_STORE:
      return "store";
    case ZIP_CM_SHRINK:
      return "shrink";
    case ZIP_CM_REDUCE_1:
    case ZIP_CM_REDUCE_2:
    case ZIP_CM_REDUCE_3:
    case ZIP_CM_REDUCE_4:
      return "reduce";
    case ZIP_CM_IMPLODE:
      return "implode";
    case ZIP_CM_DEFLATE:
      return "deflate";
    case ZIP_CM_DEFLATE64:
      return "deflate64";
    case ZIP_CM_BZIP2:
      return "bzip2";
    case ZIP_CM_LZMA:
      return "LZMA";
    case ZIP_CM_LZMA2:
      return "LZMA2";
    case kMethodZstd:
      return "zstd";
    case ZIP_CM_XZ:
      return "xz";
    case ZIP_CM_JPEG:
      return "JPEG";
    case ZIP_CM_WAVPACK:
      return "WavPack";
    case ZIP_CM_PPMD:
      return "PPMd";
    case kMethodAes:
      return "AES";
    default:
      return "an unknown method";
  }
}

class StoredEntrySource : public ByteSource {
 public:
  // Holding the archive by shared_ptr keeps its handle open for as long as the source lives, even
  // if every other owner has let go.
  StoredEntrySource(std::shared_ptr<const ArchiveReader> archive, uint64_t index, uint64_t size, std::string entry)
      : archive_(std::move(archive)), index_(index), size_(size), entry_(std::move(entry)) {}
  uint64_t size() const override { return size_; }
  int64_t ReadAt(uint64_t offset, void* out, size_t n) const override {
    if (offset >= size_) return 0;
    // Clamped to what is left: at offset 90 of 100 bytes, a request for 50 reads 10. The test
    // above keeps the subtraction from wrapping.
    return archive_->ReadStoredAt(index_, offset, out, static_cast<size_t>(std::min<uint64_t>(n, size_ - offset)));
  }
  std::string Describe() const override { return "'" + entry_ + "' of " + archive_->source(); }

 private:
  std::shared_ptr<const ArchiveReader> archive_;
  uint64_t index_;
  uint64_t size_;
  std::string entry_;
};

// Looks the entry up, refuses what is not plainly stored, then tries the cheapest access first: a
// view into kept bytes, a mapping of the file, and last a source that reads through libzip.
std::shared_ptr<const ByteSource> ArchiveReader::StoredEntry(std::shared_ptr<const ArchiveReader> archive,
                                                             std::string_view entry, std::string* error) {
  std::string name(entry);
  zip_stat_t st;
  zip_stat_init(&st);
  {
    // Held for this block only: StoredDataOffset below locks the same mutex, which is not
    // recursive, so keeping it would deadlock.
    std::lock_guard lock(archive->mutex_);
    zip_int64_t index = zip_name_locate(archive->zip_, name.c_str(), 0);
    if (index < 0) {
      SetError(error, "no entry '" + name + "' in " + archive->source_);
      return nullptr;
    }
    if (zip_stat_index(archive->zip_, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
      SetError(error, "cannot read entry '" + name + "' of " + archive->source_ + ": " + zip_strerror(archive->zip_));
      return nullptr;
    }
  }
  // An entry whose method is not reported counts as not stored.
  if (!(st.valid & ZIP_STAT_COMP_METHOD) || st.comp_method != ZIP_CM_STORE ||
      ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)) {
    SetError(error, "entry '" + name + "' of " + archive->source_ + " is not stored as it is");
    return nullptr;
  }
  if (std::string why = archive->CheckEntry(st); !why.empty()) {
    SetError(error, "cannot read entry '" + name + "' of " + archive->source_ + ": " + why);
    return nullptr;
  }
  const uint64_t index = st.index;
  if (std::optional<uint64_t> at = archive->StoredDataOffset(st)) {
    if (!archive->bytes_.empty()) {
      // In the bytes the archive keeps: a view, with the archive kept alive for it.
      std::string_view bytes = std::string_view(archive->bytes_).substr(*at, st.size);
      return ViewBytes(bytes, archive, "'" + name + "' of " + archive->source_);
    }
    if (auto mapped = MapFileBytes(archive->source_, *at, st.size)) return mapped;
  }
  // Reached when the offset is not certain or the mapping fails; slower, but it needs only the
  // entry's index.
  return std::make_shared<StoredEntrySource>(std::move(archive), index, st.size, std::move(name));
}

// All or nothing: a short read counts as failure.
bool ArchiveReader::ReadRaw(int fd, uint64_t offset, void* out, size_t n) const {
  if (!bytes_.empty()) {
    // Written as a subtraction after the range test, since offset + n could wrap around for a
    // large offset.
    if (offset > bytes_.size() || bytes_.size() - offset < n) return false;
    std::memcpy(out, bytes_.data() + offset, n);
    return true;
  }
  // pread takes its own offset, so no file position has to be kept between calls.
  return fd >= 0 && ::pread(fd, out, n, static_cast<off_t>(offset)) == static_cast<ssize_t>(n);
}

// Call it without holding mutex_, which it locks itself. After the file is opened, failures leave
// the loop by `break` rather than return, so the descriptor reaches its close at the end.
std::optional<uint64_t> ArchiveReader::StoredDataOffset(const zip_stat_t& st) const {
  if (!archiveSize_ || !(st.valid & ZIP_STAT_NAME)) return std::nullopt;
  const int fd = bytes_.empty() ? ::open(source_.c_str(), O_RDONLY | O_CLOEXEC) : -1;
  if (bytes_.empty() && fd < 0) return std::nullopt;
  auto le = [](const unsigned char* p, int n) {
    uint64_t v = 0;
    // Zip numbers are little-endian, so the last byte goes in first: 50 4B 03 04 becomes
    // 0x04034b50, the mark of a local header.
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
  };
  std::optional<uint64_t> found;
  std::lock_guard lock(mutex_);
  const zip_int64_t entries = zip_get_num_entries(zip_, 0);
  // The local headers one after another from the start, each skipped by its packed size
  // (which the archive's directory gives), until the entry's own.
  uint64_t at = 0;
  for (zip_int64_t i = 0; i < entries && !found; ++i) {
    unsigned char h[30];
    // Any other mark ends the walk, as happens when the headers run out or the archive begins with
    // something else.
    if (!ReadRaw(fd, at, h, sizeof h) || le(h, 4) != 0x04034b50) break;
    const uint64_t nameLength = le(h + 26, 2), extraLength = le(h + 28, 2), flags = le(h + 6, 2);
    std::string headerName(nameLength, '\0');
    if (!ReadRaw(fd, at + 30, headerName.data(), headerName.size())) break;
    // The name and the extra field follow the 30 fixed bytes: a header at 0 with a 5-byte name and
    // no extra field has its data at 35.
    const uint64_t data = at + 30 + nameLength + extraLength;
    if (headerName == st.name) {
      // The packed method is checked again in the local header, and the range test subtracts only
      // once data is known to lie within the archive.
      if (le(h + 8, 2) == ZIP_CM_STORE && data <= archiveSize_ && archiveSize_ - data >= st.size) found = data;
      break;
    }
    zip_stat_t other;
    zip_stat_init(&other);
    // A data descriptor after the bytes (flag 3) would need reading: not for certain, then.
    if ((flags & 8) || zip_stat(zip_, headerName.c_str(), ZIP_FL_ENC_RAW, &other) != 0 ||
        !(other.valid & ZIP_STAT_COMP_SIZE))
      break;
    // The size comes from the directory entry found under the header's name; a wrong one lands off
    // a header mark or is caught by the comparison below.
    at = data + other.comp_size;
  }
  // The bytes found must be the ones libzip reads for the entry.
  if (found && st.size > 0) {
    unsigned char mine[64], theirs[64];
    const size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof mine, st.size));
    // Asks libzip for the raw bytes, so both sides compare what lies in the archive. Up to 64
    // bytes are compared; an empty entry has none and skips this.
    zip_file_t* f = zip_fopen_index(zip_, st.index, ZIP_FL_COMPRESSED);
    const bool same = f && zip_fread(f, theirs, n) == static_cast<zip_int64_t>(n) && ReadRaw(fd, *found, mine, n) &&
                      std::memcmp(mine, theirs, n) == 0;
    if (f) zip_fclose(f);
    if (!same) found.reset();
  }
  if (fd >= 0) ::close(fd);
  return found;
}

// The raw bytes of a stored entry are its contents; reading them raw also skips the CRC
// check, which only a read from the start to the end could make.
int64_t ArchiveReader::ReadStoredAt(uint64_t index, uint64_t offset, void* out, size_t n) const {
  // Returns the bytes read, fewer than asked if the data ends, or -1 on failure. Each call opens
  // the entry anew, so callers reading at different offsets share no position.
  std::lock_guard lock(mutex_);
  zip_file_t* f = zip_fopen_index(zip_, index, ZIP_FL_COMPRESSED);
  if (!f) return -1;
  int64_t done = 0;
  if (zip_fseek(f, static_cast<zip_int64_t>(offset), SEEK_SET) != 0) {
    done = -1;
  } else {
    while (static_cast<size_t>(done) < n) {
      zip_int64_t got = zip_fread(f, static_cast<char*>(out) + done, n - static_cast<size_t>(done));
      // An error midway discards the count of bytes already read; the next line leaves the loop
      // for both error and end.
      if (got < 0) done = -1;
      if (got <= 0) break;
      done += got;
    }
  }
  zip_fclose(f);
  return done;
}

std::vector<std::string> ArchiveReader::EntryNames() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  zip_int64_t n = zip_get_num_entries(zip_, 0);
  // An index for which libzip gives no name is skipped, so the list can be shorter than the entry
  // count.
  for (zip_int64_t i = 0; i < n; ++i)
    if (const char* name = zip_get_name(zip_, static_cast<zip_uint64_t>(i), 0)) names.emplace_back(name);
  return names;
}

bool ArchiveWriter::Finish(std::string& out, std::string* error) const {
  zip_error_t ze;
  zip_error_init(&ze);
  // An empty in-memory source, which libzip fills when the archive is closed.
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &ze);
  if (!src) {
    SetError(error, std::string("cannot create archive: ") + zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return false;
  }
  zip_source_keep(src);  // read the result back after zip_close
  zip_t* z = zip_open_from_source(src, ZIP_TRUNCATE, &ze);
  if (!z) {
    SetError(error, std::string("cannot create archive: ") + zip_error_strerror(&ze));
    // Freed twice on purpose: one reference from creating the source, one from zip_source_keep,
    // and the failed open took neither.
    zip_source_free(src);
    zip_source_free(src);
    zip_error_fini(&ze);
    return false;
  }
  zip_error_fini(&ze);
  for (size_t i = 0; i < entries_.size(); ++i) {
    const auto& [name, bytes] = entries_[i];
    // libzip keeps a pointer, not a copy, and reads the bytes in zip_close, so entries_ must stay
    // unchanged until then.
    zip_source_t* data = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    // With ZIP_FL_OVERWRITE a repeated name replaces the earlier entry and returns its index, so
    // the calls below use idx, not i: adding a, b, a gives 0 for the third.
    zip_int64_t idx = data ? zip_file_add(z, name.c_str(), data, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
    if (idx < 0) {
      SetError(error, "cannot add '" + name + "' to archive: " + zip_strerror(z));
      // The archive owns the data source only once the add succeeds.
      if (data) zip_source_free(data);
      zip_discard(z);
      zip_source_free(src);
      return false;
    }
    zip_file_set_mtime(z, static_cast<zip_uint64_t>(idx), kEntryTime, 0);
    // Deflate entries keep libzip's default method and need no call.
    if (methods_[i] != Method::Deflate)
      zip_set_file_compression(z, static_cast<zip_uint64_t>(idx),
                               methods_[i] == Method::Store ? ZIP_CM_STORE : ZIP_CM_BZIP2, 0);
  }
  // Compression and writing happen here. Success frees z; on failure it is still open and has to
  // be discarded.
  if (zip_close(z) != 0) {
    SetError(error, std::string("cannot write archive: ") + zip_strerror(z));
    zip_discard(z);
    zip_source_free(src);
    return false;
  }
  bool ok = false;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(src, &st) == 0 && zip_source_open(src) == 0) {
    // The kept reference makes the source readable after the close, and its size is now that of
    // the finished archive.
    out.resize(st.size);
    zip_int64_t n = st.size ? zip_source_read(src, out.data(), st.size) : 0;
    ok = n >= 0 && static_cast<zip_uint64_t>(n) == st.size;
    zip_source_close(src);
  }
  if (!ok) SetError(error, "cannot read back the written archive");
  zip_source_free(src);
  return ok;
}

bool ArchiveWriter::WriteFile(const std::string& path, std::string* error) const {
  std::string bytes;
  // The archive is complete in memory before the path is touched, so a failed build leaves an
  // existing file as it was.
  if (!Finish(bytes, error)) return false;
  return WriteFileAtomic(path, bytes, error);
}

}  // namespace engine
