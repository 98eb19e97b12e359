#include "pack/pack_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/io/files.h"
#include "engine/io/md5.h"

namespace pack {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTrees[] = {"package", "server"};

bool Copy(const fs::path& from, const fs::path& to, std::string& error) {
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    error = "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// A hard link where the file system has them, else a copy.
bool Link(const fs::path& from, const fs::path& to, std::string& error) {
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  if (::link(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EXDEV && errno != EPERM && errno != ENOTSUP && errno != EMLINK) {
    error = "cannot link " + from.string() + " to " + to.string() + ": " + std::strerror(errno);
    return false;
  }
  return Copy(from, to, error);
}

// `to` takes `from`'s place at once: the old tree is then at `from` (for removal), or there
// was none.
bool SwapIn(const fs::path& from, const fs::path& to, std::string& error) {
  std::error_code ec;
  if (fs::exists(to, ec)) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) return true;
    // A file system without the exchange: the old tree goes first, as it must.
    if (errno != EINVAL && errno != ENOSYS) {
      error = "cannot move the new tree to " + to.string() + ": " + std::strerror(errno);
      return false;
    }
    fs::path old = from;
    old += ".old";
    fs::rename(to, old, ec);
  }
  if (!ec) fs::rename(from, to, ec);
  if (ec) {
    error = "cannot move the new tree to " + to.string() + ": " + ec.message();
    return false;
  }
  return true;
}

std::string ContentKey(std::string_view bytes) { return ContentKeyOfDigest(ContentDigest(bytes)); }

}  // namespace

std::string ContentKeyOfDigest(const std::string& sha) { return KeyBuilder().Add("content").Add(sha).Finish(); }

OutputFile ContentFile(std::string bytes) {
  OutputFile f;
  f.key = ContentKey(bytes);
  f.md5 = engine::Md5Hex(bytes);
  f.size = static_cast<int64_t>(bytes.size());
  f.bytes = std::move(bytes);
  return f;
}

OutputFile ReusedOrContent(const fs::path& out, PackCache& cache, std::string bytes) {
  OutputFile f;
  f.key = ContentKey(bytes);
  if (const OutputRecord* r = cache.FindOutput(out, f.key)) {
    f.md5 = r->md5;
    f.size = r->size;
    f.from = r->path;
    return f;
  }
  f.md5 = engine::Md5Hex(bytes);
  f.size = static_cast<int64_t>(bytes.size());
  f.bytes = std::move(bytes);
  return f;
}

OutputTrees::OutputTrees(fs::path out, PackCache& cache)
    : out_(std::move(out)), tmp_(out_ / ".pack-tmp"), cache_(cache) {}

OutputTrees::~OutputTrees() {
  std::error_code ec;
  fs::remove_all(tmp_, ec);
}

bool OutputTrees::Begin(std::string& error) {
  std::error_code ec;
  fs::remove_all(tmp_, ec);
  for (const char* tree : kTrees) fs::create_directories(tmp_ / tree, ec);
  if (ec) {
    error = "cannot create " + tmp_.string() + ": " + ec.message();
    return false;
  }
  return true;
}

bool OutputTrees::Place(const std::vector<std::string>& paths, const OutputFile& file, std::string& error) {
  for (const std::string& path : paths) {
    const fs::path target = tmp_ / path;
    // Each path keeps a file of its own: someone editing a server file by hand must not change
    // the package's. The last output's file at the same path, when it holds these bytes, moves
    // over as a link.
    if (cache_.FindOutput(out_, file.key, path)) {
      if (!Link(out_ / path, target, error)) return false;
    } else if (!file.from.empty()) {
      if (!Copy(out_ / file.from, target, error)) return false;
    } else if (std::string why; !engine::WriteFileAtomic(target.string(), file.bytes, &why)) {
      error = why;
      return false;
    }
    placed_.push_back({path, file.key, file.md5, file.size, {}});
  }
  return true;
}

bool OutputTrees::Commit(std::string& error) {
  for (const char* tree : kTrees)
    if (!SwapIn(tmp_ / tree, out_ / tree, error)) return false;
  // The old trees go first: unlinking a file changes its status, and the new trees share
  // files with them.
  std::error_code ec;
  fs::remove_all(tmp_, ec);
  // The status of each file where it now is: what the next pack checks before linking it.
  std::vector<OutputRecord> records;
  records.reserve(placed_.size());
  for (OutputRecord& r : placed_) {
    bool regular = false;
    std::string why;
    if (StatFile(out_ / r.path, r.status, regular, why) && regular) records.push_back(std::move(r));
  }
  cache_.SetOutputs(std::move(records));
  return true;
}

}  // namespace pack
