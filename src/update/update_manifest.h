#pragma once
// The update manifest "files.txt": one line per content file, fields separated by "|":
//   name | md5 | size | path [| group]
// Read by the shell (unpacking, update check, background downloader) and written by the
// packer; this is the one reader and writer of the format.
//
// Reading rules: lines end at "\n"; every "\r" is removed; empty lines are skipped; every
// other line needs at least four fields and a decimal size (blanks around it allowed).
// Name (field 0) and path (field 3) must be relative paths that stay inside the data
// directory; anything else is refused with ManifestError.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Tessel {

class ManifestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ManifestEntry {
  // The fields as split, "\r" already removed and nothing trimmed (the update driver keys
  // its comparison on the raw name and the stored copy's raw md5).
  std::vector<std::string> fields;
  int64_t size = 0;       // field 2, trimmed and parsed
  size_t lineNumber = 0;  // 1-based line in the text it was read from (0 when built)

  const std::string& Name() const { return fields[0]; }
  const std::string& RawMd5() const { return fields[1]; }
  const std::string& RawPath() const { return fields[3]; }
  std::string Md5() const;   // field 1 trimmed of blanks
  std::string Path() const;  // field 3 trimmed of blanks
  // Field 4, or "" for a line without one.
  std::string Group() const { return fields.size() > 4 ? fields[4] : std::string(); }
  // The line's text (fields joined by "|").
  std::string Line() const;

  // The line names a file unpacked from the package on first start: its text contains
  // "lua/" or "net/" anywhere.
  bool IsUnpackedOnFirstStart() const;
  // Queued by the background downloader: exactly five fields, the fifth being "inGame".
  bool IsBackgroundFile() const;

  // A line as the packer writes it (group empty: four fields).
  static ManifestEntry Make(std::string name, std::string md5, int64_t size, std::string path, std::string group = {});
};

class UpdateManifest {
 public:
  UpdateManifest() = default;
  explicit UpdateManifest(std::vector<ManifestEntry> entries);

  // Throws ManifestError naming `source` (e.g. the file) and the line.
  static UpdateManifest Parse(std::string_view text, std::string_view source = "files.txt");
  // Reads and parses a file; a missing or unreadable file is a ManifestError too.
  static UpdateManifest Load(const std::filesystem::path& file);

  const std::vector<ManifestEntry>& Entries() const { return entries_; }
  bool Empty() const { return entries_.empty(); }
  size_t Size() const { return entries_.size(); }
  void Add(ManifestEntry e);

  // The first line with this name (a repeated name is ignored, the first line wins). Through
  // an index of the names, so comparing two manifests costs one look-up per line.
  const ManifestEntry* Find(std::string_view name) const;
  // The first path (field 3, trimmed) that appears on more than one line, if any.
  std::optional<std::string> RepeatedPath() const;

  std::vector<const ManifestEntry*> UnpackedOnFirstStart() const;
  std::vector<const ManifestEntry*> BackgroundFiles() const;

  // One line per entry, each ending in "\n".
  std::string Serialize() const;
  // Temporary file beside the target, then rename: a reader never sees half a manifest.
  void Save(const std::filesystem::path& file) const;

 private:
  void Index(size_t at);
  void Reindex();

  std::vector<ManifestEntry> entries_;
  // Open addressing over the names: each slot holds 1 + the position of the first line with
  // a name, 0 when empty; a power of two at least twice the lines. Positions, not pointers
  // or copies of the names: copies of the manifest and a growing list keep it valid, and
  // building it allocates once.
  std::vector<uint32_t> slots_;
};

// What an update must fetch, in server-manifest order.
struct UpdateChanges {
  std::vector<const ManifestEntry*> files;  // entries of the server manifest
  int64_t totalBytes = 0;                   // sum of their sizes
};

// Whether the file of one server line is current:
//   1. the stored manifest has a line with the same name and exactly the same md5 text
//      (the server's md5 trimmed), whether or not the file exists;
//   2. else the file at `localFile` exists and its MD5 equals the line's md5.
bool IsFileCurrent(const UpdateManifest& stored, const ManifestEntry& serverLine,
                   const std::filesystem::path& localFile);

// Applies IsFileCurrent to every line of `server`, with files under `dataDir` at the line's
// path. For each file to fetch, an old copy at that path is deleted; the directory of every
// line's file is created when missing. A path repeated in the server manifest is a
// ManifestError (nothing is deleted then).
UpdateChanges FindChanges(const UpdateManifest& stored, const UpdateManifest& server,
                          const std::filesystem::path& dataDir);

}  // namespace Tessel
