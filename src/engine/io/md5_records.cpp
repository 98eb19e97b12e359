#include "engine/io/md5_records.h"

#include "engine/io/path_text.h"

#include <sys/stat.h>

#include <mutex>
#include <unordered_map>

namespace engine::Md5Records {

namespace {

// Size and modification time, plus inode and change time: a file rewritten within the
// file system's time granularity with the same size still shows as another file when it was
// replaced, and as changed when its metadata moved.
struct Identity {
  off_t size = 0;
  ino_t inode = 0;
  struct timespec mtime {};
  struct timespec ctime {};
  bool operator==(const Identity& o) const {
    return size == o.size && inode == o.inode && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
           ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

struct Record {
  Identity identity;
  std::string md5;
};

// Bounded: an update of many thousand files must not keep every digest for the process's
// life; when full, the records start over (a miss only costs a read).
constexpr size_t kMaxRecords = 16384;

// Never destroyed: the transfer thread may still record a file while the process exits.
std::mutex& Mutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::unordered_map<std::string, Record>& Records() {
  static auto* records = new std::unordered_map<std::string, Record>;
  return *records;
}

bool Stat(const std::string& path, Identity& out) {
  if (HasZeroByte(path)) return false;  // the system would stat another file
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out.size = st.st_size;
  out.inode = st.st_ino;
  out.mtime = st.st_mtim;
  out.ctime = st.st_ctim;
  return true;
}

}  // namespace

void Remember(const std::string& path, const std::string& md5) {
  Identity id;
  if (md5.empty() || !Stat(path, id)) return Forget(path);
  std::lock_guard lock(Mutex());
  auto& records = Records();
  if (records.size() >= kMaxRecords) records.clear();
  records[path] = Record{id, md5};
}

std::optional<std::string> Lookup(const std::string& path) {
  Identity now;
  if (!Stat(path, now)) return std::nullopt;
  std::lock_guard lock(Mutex());
  auto& records = Records();
  auto it = records.find(path);
  if (it == records.end()) return std::nullopt;
  if (!(it->second.identity == now)) {
    records.erase(it);
    return std::nullopt;
  }
  return it->second.md5;
}

void Forget(const std::string& path) {
  std::lock_guard lock(Mutex());
  Records().erase(path);
}

}  // namespace engine::Md5Records
