/*
 * Turns the text of a file list into checked entries, finds them by name and works out which files
 * an update has to fetch. Parse refuses the whole text at the first bad line, so a manifest made
 * by it holds only entries that passed its checks. entries_ keeps the lines in order, duplicates
 * included, while slots_ is a hash table of positions in it that has to follow each change.
 * FindChanges compares the server's manifest with the stored one, falls back to the MD5 of the
 * file on disk, and clears the way for the files to be fetched.
 */
#include "update/update_manifest.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <system_error>
#include <unordered_set>

#include "engine/core/log_text.h"
#include "engine/io/md5.h"
#include "framework/text_fields.h"
#include "engine/io/files.h"
#include "update/update_files.h"

namespace Tessel {

namespace {

// Shown in errors; long lines are cut and binary ones escaped, so a message stays one
// readable line.
std::string Shown(std::string_view s) { return engine::LogText(s, 80); }

}  // namespace

std::string ManifestEntry::Md5() const { return std::string(TrimBlanks(fields[1])); }
std::string ManifestEntry::Path() const { return std::string(TrimBlanks(fields[3])); }

// Joins the fields as they were read, blanks included, so a parsed line comes back unchanged
// except for any "\r".
std::string ManifestEntry::Line() const {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) line.push_back('|');
    line += fields[i];
  }
  return line;
}

// Searches the whole line, not just the path, so "lua/" or "net/" in any field and at any position
// counts.
bool ManifestEntry::IsUnpackedOnFirstStart() const {
  std::string line = Line();
  return line.find("lua/") != std::string::npos || line.find("net/") != std::string::npos;
}

// Needs exactly five fields and the exact text: a sixth field or a blank around "inGame" makes it
// an ordinary file.
bool ManifestEntry::IsBackgroundFile() const { return fields.size() == 5 && fields[4] == "inGame"; }

ManifestEntry ManifestEntry::Make(std::string name, std::string md5, int64_t size, std::string path,
                                  std::string group) {
  // A separator or line end inside a field would make Line() read back as different fields or as
  // two lines.
  for (const std::string* f : {&name, &md5, &path, &group}) {
    if (f->find_first_of("|\r\n") != std::string::npos)
      throw ManifestError(fmt::format("manifest field \"{}\" contains \"|\" or a line end", Shown(*f)));
  }
  if (size < 0) throw ManifestError(fmt::format("manifest size {} of {} is negative", size, Shown(name)));
  for (std::string_view p : {std::string_view(name), std::string_view(path)}) {
    std::string reason = engine::CheckRelativePath(p);
    if (!reason.empty()) throw ManifestError(fmt::format("manifest path \"{}\" refused: {}", Shown(p), reason));
  }
  ManifestEntry e;
  e.fields = {std::move(name), std::move(md5), std::to_string(size), std::move(path)};
  // An empty group is left out, giving a four-field line rather than one that ends in "|".
  if (!group.empty()) e.fields.push_back(std::move(group));
  e.size = size;
  return e;
}

UpdateManifest UpdateManifest::Parse(std::string_view text, std::string_view source) {
  std::vector<ManifestEntry> entries;
  size_t lineNumber = 0;
  size_t start = 0;
  // The bound is inclusive, so empty text or a final "\n" yields one last empty line, which is
  // skipped below. For the last line end is text.size(), start becomes one more, and the loop
  // stops.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++lineNumber;
    std::string_view line = text.substr(start, end - start);
    // Declared outside the if because line becomes a view into it and is used until the end of
    // this pass.
    std::string withoutCr;  // only a line that has a "\r" is copied
    if (line.find('\r') != std::string_view::npos) {
      std::remove_copy(line.begin(), line.end(), std::back_inserter(withoutCr), '\r');
      line = withoutCr;
    }
    start = end + 1;
    if (line.empty()) continue;

    ManifestEntry e;
    // Empty lines are counted too, so the number matches what an editor shows.
    e.lineNumber = lineNumber;
    e.fields = SplitFields(line, '|');
    if (e.fields.size() < 4)
      throw ManifestError(fmt::format("{} line {}: expected at least 4 fields separated by \"|\", found {}: \"{}\"",
                                      source, lineNumber, e.fields.size(), Shown(line)));
    std::string_view size = TrimBlanks(e.fields[2]);
    auto [ptr, ec] = std::from_chars(size.data(), size.data() + size.size(), e.size);
    // The number must fill the whole field: "12x" stops early and is refused, and a value too
    // large for the type sets ec. The test for "-" catches "-0", which parses to 0 and would pass
    // the sign check. The empty test comes first because size[0] needs a character.
    if (size.empty() || ec != std::errc() || ptr != size.data() + size.size() || e.size < 0 || size[0] == '-')
      throw ManifestError(
          fmt::format("{} line {}: size \"{}\" is not a decimal byte count", source, lineNumber, Shown(e.fields[2])));
    struct Checked {
      const char* what;
      std::string_view value;
    };
    for (const Checked& c : {Checked{"name", TrimBlanks(e.fields[0])}, Checked{"path", TrimBlanks(e.fields[3])}}) {
      std::string reason = engine::CheckRelativePath(c.value);
      if (!reason.empty())
        throw ManifestError(
            fmt::format("{} line {}: {} \"{}\" refused: {}", source, lineNumber, c.what, Shown(c.value), reason));
    }
    entries.push_back(std::move(e));
  }
  return UpdateManifest(std::move(entries));
}

UpdateManifest UpdateManifest::Load(const std::filesystem::path& file) {
  std::string text;
  // A failed read is rethrown as ManifestError with the same text, so callers handle an unreadable
  // file and a malformed one alike.
  try {
    text = ReadWholeFile(file);
  } catch (const std::exception& e) {
    throw ManifestError(e.what());
  }
  return Parse(text, file.string());
}

UpdateManifest::UpdateManifest(std::vector<ManifestEntry> entries) : entries_(std::move(entries)) { Reindex(); }

// May move the entries in memory: pointers from Find, UnpackedOnFirstStart, BackgroundFiles or
// FindChanges must not be used after it.
void UpdateManifest::Add(ManifestEntry e) {
  entries_.push_back(std::move(e));
  // Keeps at least half of the slots free. The ninth entry finds 16 slots, 18 > 16, and the table
  // is rebuilt with 32; an empty table is built by the first Add.
  if (entries_.size() * 2 > slots_.size())
    Reindex();
  else
    Index(entries_.size() - 1);
}

// The size is a power of two so that Index and Find can wrap with a mask: 100 entries need 200
// slots and get 256. Indexing in line order is what lets the first of two equal names win.
void UpdateManifest::Reindex() {
  size_t n = 16;
  while (n < entries_.size() * 2) n *= 2;
  slots_.assign(n, 0);
  for (size_t i = 0; i < entries_.size(); ++i) Index(i);
}

// Probes from the hash to the next free slot. Slots hold the position plus one, because 0 marks a
// free slot: entry 0 is stored as 1. A repeated name stays in entries_ but gets no slot.
void UpdateManifest::Index(size_t at) {
  const std::string& name = entries_[at].Name();
  const size_t mask = slots_.size() - 1;
  for (size_t i = std::hash<std::string_view>{}(name)&mask;; i = (i + 1) & mask) {
    if (slots_[i] == 0) {
      slots_[i] = static_cast<uint32_t>(at + 1);
      return;
    }
    if (entries_[slots_[i] - 1].Name() == name) return;  // the first line wins
  }
}

const ManifestEntry* UpdateManifest::Find(std::string_view name) const {
  if (slots_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  // Must use the same hash and steps as Index. A free slot ends the search, and there is one since
  // the table is at most half full.
  for (size_t i = std::hash<std::string_view>{}(name)&mask; slots_[i] != 0; i = (i + 1) & mask)
    if (const ManifestEntry& e = entries_[slots_[i] - 1]; e.Name() == name) return &e;
  return nullptr;
}

// Compares paths without surrounding blanks and returns the first one seen twice. The set holds
// views into entries_, which does not change meanwhile.
std::optional<std::string> UpdateManifest::RepeatedPath() const {
  std::unordered_set<std::string_view> seen(entries_.size());
  for (const ManifestEntry& e : entries_) {
    std::string_view p = TrimBlanks(e.RawPath());
    if (!seen.insert(p).second) return std::string(p);
  }
  return std::nullopt;
}

std::vector<const ManifestEntry*> UpdateManifest::UnpackedOnFirstStart() const {
  std::vector<const ManifestEntry*> out;
  for (const ManifestEntry& e : entries_)
    if (e.IsUnpackedOnFirstStart()) out.push_back(&e);
  return out;
}

std::vector<const ManifestEntry*> UpdateManifest::BackgroundFiles() const {
  std::vector<const ManifestEntry*> out;
  for (const ManifestEntry& e : entries_)
    if (e.IsBackgroundFile()) out.push_back(&e);
  return out;
}

// Writes all entries in their order, repeated names too, each ending in "\n"; empty lines of the
// parsed text do not come back.
std::string UpdateManifest::Serialize() const {
  std::string out;
  for (const ManifestEntry& e : entries_) {
    out += e.Line();
    out.push_back('\n');
  }
  return out;
}

void UpdateManifest::Save(const std::filesystem::path& file) const { WriteFileAtomic(file, Serialize()); }

namespace {

// Rule 1 of the change detection: the stored manifest has the name with the same md5 text.
bool KnownByStored(const UpdateManifest& stored, const ManifestEntry& serverLine) {
  const ManifestEntry* s = stored.Find(serverLine.Name());
  return s && s->RawMd5() == TrimBlanks(serverLine.RawMd5());
}

// Rule 2: the file is there with that MD5.
bool FileHasMd5(const std::filesystem::path& localFile, std::string_view md5) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(localFile, ec)) return false;
  try {
    return engine::Md5File(localFile.string()) == md5;
  } catch (const std::exception&) {
    return false;  // unreadable counts as missing: it is fetched again
  }
}

// The folder part of a manifest path as written ("" at the top) when its last segment is a
// plain name: then every path with the same folder text lies in the same folder on disk, and
// is safe when the first of them was. Anything else ("..", "\\", a NUL) goes the long way.
std::optional<std::string_view> FolderText(std::string_view path) {
  // "a/b.txt" gives "a", "b.txt" gives an empty folder, and "a/.." gives no value, so its caller
  // checks that path in full.
  const size_t cut = path.rfind('/');
  const std::string_view last = cut == std::string_view::npos ? path : path.substr(cut + 1);
  if (last.empty() || last == "." || last == ".." || last.find_first_of(std::string_view("\\\0", 2)) != last.npos)
    return std::nullopt;
  return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut);
}

}  // namespace

// A match in the stored manifest settles it without touching the disk; the file is hashed only
// when its name is new or the md5 text differs.
bool IsFileCurrent(const UpdateManifest& stored, const ManifestEntry& serverLine,
                   const std::filesystem::path& localFile) {
  return KnownByStored(stored, serverLine) || FileHasMd5(localFile, serverLine.Md5());
}

// Changes the disk as it goes: folders are created and outdated copies deleted before anything is
// downloaded. The result points into server, which must outlive it and stay unmodified.
UpdateChanges FindChanges(const UpdateManifest& stored, const UpdateManifest& server,
                          const std::filesystem::path& dataDir) {
  // Checked before the disk is touched, because two lines for one path would write to the same
  // file.
  if (auto repeated = server.RepeatedPath())
    throw ManifestError(fmt::format("server files.txt: path \"{}\" appears on more than one line", Shown(*repeated)));
  UpdateChanges changes;
  // Most lines share a folder with others: it is made (and the path joined) once per folder,
  // and a line found current by the stored manifest needs nothing else from the disk.
  std::unordered_set<std::string_view> madeFolders;
  for (const ManifestEntry& line : server.Entries()) {
    const std::string_view path = TrimBlanks(line.RawPath());
    std::filesystem::path file;
    // Joins and checks the path at most once per line, and only if the disk is needed.
    auto fileOf = [&]() -> const std::filesystem::path& {
      if (file.empty()) file = engine::JoinUnderRoot(dataDir, path, "manifest path");
      return file;
    };
    std::error_code ec;
    // insert reports true only for a folder not met before, so of 500 lines in "a" only the first
    // creates it. A path without a plain last segment is joined and checked each time.
    if (auto folder = FolderText(path); !folder || madeFolders.insert(*folder).second) {
      std::filesystem::create_directories(fileOf().parent_path(), ec);
      if (ec)
        throw std::runtime_error(
            fmt::format("cannot create directory {}: {}", file.parent_path().string(), ec.message()));
    }
    if (KnownByStored(stored, line) || FileHasMd5(fileOf(), TrimBlanks(line.RawMd5()))) continue;
    // Getting here means the MD5 test ran, so fileOf has filled file. Removing a file that does
    // not exist is no error and leaves ec clear.
    std::filesystem::remove(file, ec);
    if (ec) throw std::runtime_error(fmt::format("cannot delete old copy {}: {}", file.string(), ec.message()));
    changes.files.push_back(&line);
    // Sizes come from the server: the sum stops at the largest size rather than wrapping.
    changes.totalBytes = line.size > INT64_MAX - changes.totalBytes ? INT64_MAX : changes.totalBytes + line.size;
  }
  return changes;
}

}  // namespace Tessel
