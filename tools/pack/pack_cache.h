#pragma once
// What `cove pack` remembers between packs of one OUT folder, in OUT/.pack-cache/index.json:
//   - the digest of each input file, with the file's size, times and inode when it was read,
//     so an input whose status has not changed since is not read again;
//   - the assets that passed their checks, keyed by their bytes, type data and the packer's
//     settings, so a rebuilt bundle checks only its changed assets;
//   - every file of the last output, keyed by the inputs and settings it was made from, with
//     its status, so an unchanged bundle is linked from the last output instead of rebuilt.
// A key is a SHA-256 over everything the output depends on; the output is the same bytes a
// clean pack writes. Anything the cache cannot vouch for (a status that changed, a file
// written too recently to trust its times, an index written by other settings) is done again.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pack {

// SHA-256 of the bytes, as 64 lowercase hex digits.
std::string ContentDigest(std::string_view bytes);

// A SHA-256 fed piece by piece: the cache keys.
class KeyBuilder {
 public:
  KeyBuilder();
  ~KeyBuilder();
  KeyBuilder(const KeyBuilder&) = delete;
  KeyBuilder& operator=(const KeyBuilder&) = delete;
  // Each piece goes in with its length, so ("ab", "c") and ("a", "bc") give other keys.
  KeyBuilder& Add(std::string_view piece);
  KeyBuilder& Add(int64_t number);
  std::string Finish();

 private:
  struct Ctx;
  std::unique_ptr<Ctx> ctx_;
};

// A file's identity as the file system tells it: what changes whenever its bytes do.
struct FileStatus {
  int64_t size = -1;
  int64_t mtimeNs = 0;
  int64_t ctimeNs = 0;
  uint64_t inode = 0;
  uint64_t device = 0;
  bool operator==(const FileStatus&) const = default;
};

// False (with the system's reason) when the path cannot be stat'ed; `regular` tells a file.
bool StatFile(const std::filesystem::path& path, FileStatus& status, bool& regular, std::string& why);

// An input file: its digests, and its bytes when they were read.
struct InputFile {
  std::string sha;
  std::string md5;  // only when asked for
  bool haveBytes = false;
  std::string bytes;
};

// One file of the last output.
struct OutputRecord {
  std::string path;  // below OUT ("package/x.assetbundle")
  std::string key;
  std::string md5;
  int64_t size = 0;
  FileStatus status;
};

class PackCache {
 public:
  // An input whose status changed less than this before it was read is read again next time:
  // the file system's clock ticks coarsely, and a change within the same tick leaves the
  // status as recorded. (Tests of files made a moment ago set it to 0.)
  static inline int64_t racyNs = 1'000'000'000;

  // An empty cache that saves nowhere (a clean pack).
  PackCache() = default;
  // Reads `dir`/index.json when it was written with these settings; otherwise starts empty.
  PackCache(std::filesystem::path dir, std::string settings);

  bool enabled() const { return !dir_.empty(); }
  const std::string& settings() const { return settings_; }

  // The digests of a regular file, and its bytes when `wantBytes` (or when they had to be
  // read anyway). False with the reason (the system's, or "not a regular file").
  bool Read(const std::filesystem::path& file, bool wantBytes, bool wantMd5, InputFile& out, std::string& why);

  // Whether the asset of this key passed its checks before (the check is then kept).
  bool Checked(const std::string& key);
  void MarkChecked(const std::string& key);

  // A file of the last output made from `key` whose status is still the one recorded (so
  // its bytes are what was written), or none; with `path`, only the file there.
  const OutputRecord* FindOutput(const std::filesystem::path& out, const std::string& key,
                                 std::string_view path = {}) const;
  // The files of this pack's output, recorded once they are in place.
  void SetOutputs(std::vector<OutputRecord> outputs);

  // Writes the index; false with the reason. After a `complete` pack it holds what this pack
  // read and relied on (what the tree no longer has is forgotten), else that besides what
  // was known. Nothing is saved for a disabled cache.
  bool Save(bool complete, std::string& error) const;

 private:
  struct Memo {
    FileStatus status;
    int64_t readAtNs = 0;  // when it was hashed: a file changed that recently may change again unseen
    std::string sha, md5;
  };
  std::filesystem::path dir_;
  std::string settings_;
  std::map<std::string, Memo> memo_;   // by file path, as loaded
  std::map<std::string, Memo> seen_;   // the inputs of this pack
  std::set<std::string> checked_;      // as loaded, then added to
  std::set<std::string> checkedNow_;   // the checks this pack relied on
  std::vector<OutputRecord> outputs_;  // the last output, then this pack's
  std::multimap<std::string, size_t> outputByKey_;
};

}  // namespace pack
