#include "engine/io/archive.h"

#include "engine/io/byte_source.h"
#include "engine/io/files.h"
#include "engine/io/path_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace engine {

namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string ZipErrorText(int code) {
  zip_error_t ze;
  zip_error_init_with_code(&ze, code);
  std::string text = zip_error_strerror(&ze);
  zip_error_fini(&ze);
  return text;
}

// 2000-01-01 00:00:00 UTC: any fixed time keeps packed archives reproducible.
constexpr time_t kEntryTime = 946684800;

}  // namespace

void SetTimeZoneForArchives() {
  if (!std::getenv("TZ")) setenv("TZ", ":/etc/localtime", 0);
}

std::unique_ptr<ArchiveReader> ArchiveReader::OpenFile(const std::string& path, std::string* error) {
  int code = 0;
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
  if (ec) r->archiveSize_ = 0;
  return r;
}

std::unique_ptr<ArchiveReader> ArchiveReader::OpenMemory(std::string bytes, std::string* error) {
  std::unique_ptr<ArchiveReader> r(new ArchiveReader);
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
    zip_source_free(src);
    zip_error_fini(&ze);
    return nullptr;
  }
  zip_error_fini(&ze);
  return r;
}

ArchiveReader::~ArchiveReader() {
  if (zip_) zip_discard(zip_);
}

bool ArchiveReader::Contains(std::string_view entry) const {
  std::lock_guard lock(mutex_);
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
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
    SetError(error, "cannot read entry '" + name + "' of " + source_ + ": " + zip_strerror(zip_));
    return false;
  }
  if (std::string why = CheckDeclaredSize(st); !why.empty()) {
    SetError(error, "cannot read entry '" + name + "' of " + source_ + ": " + why);
    return false;
  }
  zip_file_t* f = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
  if (!f) {
    SetError(error, "cannot read entry '" + name + "' of " + source_ + ": " + zip_strerror(zip_));
    return false;
  }
  bool ok = false;
  try {
    out.resize(st.size);
    zip_uint64_t done = 0;
    while (done < st.size) {
      zip_int64_t n = zip_fread(f, out.data() + done, st.size - done);
      if (n <= 0) break;
      done += static_cast<zip_uint64_t>(n);
    }
    ok = done == st.size;
    if (!ok) SetError(error, "cannot read entry '" + name + "' of " + source_ + ": " + zip_file_strerror(f));
  } catch (const std::bad_alloc&) {
    SetError(error, "cannot read entry '" + name + "' of " + source_ + ": out of memory for " +
                        std::to_string(st.size) + " bytes");
  }
  zip_fclose(f);
  if (!ok) out.clear();
  return ok;
}

// The sizes an entry declares come from the archive itself, which may be forged: what it
// takes from the archive must fit in the archive, and what it inflates to may be at most
// what deflate can make of that, and never more than the cap.
std::string ArchiveReader::CheckDeclaredSize(const zip_stat_t& st) const {
  const zip_uint64_t comp = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : st.size;
  if (st.size > kMaxEntrySize)
    return "it declares " + std::to_string(st.size) + " bytes, more than the limit of " + std::to_string(kMaxEntrySize);
  if (archiveSize_ && comp > archiveSize_)
    return "it declares " + std::to_string(comp) + " packed bytes, more than the archive's " +
           std::to_string(archiveSize_);
  const bool stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE;
  const zip_uint64_t most = stored                  ? comp
                            : comp >= kMaxEntrySize ? UINT64_MAX
                                                    : comp * kMaxInflateRatio + kInflateSlack;
  if (st.size > most)
    return "it declares " + std::to_string(st.size) + " bytes from " + std::to_string(comp) + " packed bytes";
  return {};
}

class StoredEntrySource : public ByteSource {
 public:
  StoredEntrySource(std::shared_ptr<const ArchiveReader> archive, uint64_t index, uint64_t size, std::string entry)
      : archive_(std::move(archive)), index_(index), size_(size), entry_(std::move(entry)) {}
  uint64_t size() const override { return size_; }
  int64_t ReadAt(uint64_t offset, void* out, size_t n) const override {
    if (offset >= size_) return 0;
    return archive_->ReadStoredAt(index_, offset, out, static_cast<size_t>(std::min<uint64_t>(n, size_ - offset)));
  }
  std::string Describe() const override { return "'" + entry_ + "' of " + archive_->source(); }

 private:
  std::shared_ptr<const ArchiveReader> archive_;
  uint64_t index_;
  uint64_t size_;
  std::string entry_;
};

std::shared_ptr<const ByteSource> ArchiveReader::StoredEntry(std::shared_ptr<const ArchiveReader> archive,
                                                             std::string_view entry, std::string* error) {
  std::string name(entry);
  zip_stat_t st;
  zip_stat_init(&st);
  {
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
  if (!(st.valid & ZIP_STAT_COMP_METHOD) || st.comp_method != ZIP_CM_STORE ||
      ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)) {
    SetError(error, "entry '" + name + "' of " + archive->source_ + " is not stored as it is");
    return nullptr;
  }
  if (std::string why = archive->CheckDeclaredSize(st); !why.empty()) {
    SetError(error, "cannot read entry '" + name + "' of " + archive->source_ + ": " + why);
    return nullptr;
  }
  const uint64_t index = st.index;
  return std::make_shared<StoredEntrySource>(std::move(archive), index, st.size, std::move(name));
}

// The raw bytes of a stored entry are its contents; reading them raw also skips the CRC
// check, which only a read from the start to the end could make.
int64_t ArchiveReader::ReadStoredAt(uint64_t index, uint64_t offset, void* out, size_t n) const {
  std::lock_guard lock(mutex_);
  zip_file_t* f = zip_fopen_index(zip_, index, ZIP_FL_COMPRESSED);
  if (!f) return -1;
  int64_t done = 0;
  if (zip_fseek(f, static_cast<zip_int64_t>(offset), SEEK_SET) != 0) {
    done = -1;
  } else {
    while (static_cast<size_t>(done) < n) {
      zip_int64_t got = zip_fread(f, static_cast<char*>(out) + done, n - static_cast<size_t>(done));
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
  for (zip_int64_t i = 0; i < n; ++i)
    if (const char* name = zip_get_name(zip_, static_cast<zip_uint64_t>(i), 0)) names.emplace_back(name);
  return names;
}

bool ArchiveWriter::Finish(std::string& out, std::string* error) const {
  zip_error_t ze;
  zip_error_init(&ze);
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
    zip_source_free(src);
    zip_source_free(src);
    zip_error_fini(&ze);
    return false;
  }
  zip_error_fini(&ze);
  for (size_t i = 0; i < entries_.size(); ++i) {
    const auto& [name, bytes] = entries_[i];
    zip_source_t* data = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    zip_int64_t idx = data ? zip_file_add(z, name.c_str(), data, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
    if (idx < 0) {
      SetError(error, "cannot add '" + name + "' to archive: " + zip_strerror(z));
      if (data) zip_source_free(data);
      zip_discard(z);
      zip_source_free(src);
      return false;
    }
    zip_file_set_mtime(z, static_cast<zip_uint64_t>(idx), kEntryTime, 0);
    if (stored_[i]) zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
  }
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
  if (!Finish(bytes, error)) return false;
  return WriteFileAtomic(path, bytes, error);
}

}  // namespace engine
