#include "update/update_manifest.h"

#include <fmt/format.h>

#include <charconv>
#include <system_error>
#include <unordered_set>

#include "engine/io/md5.h"
#include "framework/text_fields.h"
#include "engine/io/files.h"
#include "update/update_files.h"

namespace Tessel {

namespace {

// Shown in errors; long or binary lines are cut so a message stays one readable line.
std::string Shown(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 80)) out.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
  if (s.size() > 80) out += "...";
  return out;
}

}  // namespace

std::string ManifestEntry::Md5() const { return std::string(TrimBlanks(fields[1])); }
std::string ManifestEntry::Path() const { return std::string(TrimBlanks(fields[3])); }

std::string ManifestEntry::Line() const {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) line.push_back('|');
    line += fields[i];
  }
  return line;
}

bool ManifestEntry::IsUnpackedOnFirstStart() const {
  std::string line = Line();
  return line.find("lua/") != std::string::npos || line.find("net/") != std::string::npos;
}

bool ManifestEntry::IsBackgroundFile() const { return fields.size() == 5 && fields[4] == "inGame"; }

ManifestEntry ManifestEntry::Make(std::string name, std::string md5, int64_t size, std::string path,
                                  std::string group) {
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
  if (!group.empty()) e.fields.push_back(std::move(group));
  e.size = size;
  return e;
}

UpdateManifest UpdateManifest::Parse(std::string_view text, std::string_view source) {
  std::vector<ManifestEntry> entries;
  size_t lineNumber = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++lineNumber;
    std::string line;
    line.reserve(end - start);
    for (char c : text.substr(start, end - start))
      if (c != '\r') line.push_back(c);
    start = end + 1;
    if (line.empty()) continue;

    ManifestEntry e;
    e.lineNumber = lineNumber;
    e.fields = SplitFields(line, '|');
    if (e.fields.size() < 4)
      throw ManifestError(fmt::format("{} line {}: expected at least 4 fields separated by \"|\", found {}: \"{}\"",
                                      source, lineNumber, e.fields.size(), Shown(line)));
    std::string_view size = TrimBlanks(e.fields[2]);
    auto [ptr, ec] = std::from_chars(size.data(), size.data() + size.size(), e.size);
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
  try {
    text = ReadWholeFile(file);
  } catch (const std::exception& e) {
    throw ManifestError(e.what());
  }
  return Parse(text, file.string());
}

const ManifestEntry* UpdateManifest::Find(std::string_view name) const {
  for (const ManifestEntry& e : entries_)
    if (e.Name() == name) return &e;
  return nullptr;
}

std::optional<std::string> UpdateManifest::RepeatedPath() const {
  std::unordered_set<std::string> seen;
  for (const ManifestEntry& e : entries_) {
    std::string p = e.Path();
    if (!seen.insert(p).second) return p;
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

std::string UpdateManifest::Serialize() const {
  std::string out;
  for (const ManifestEntry& e : entries_) {
    out += e.Line();
    out.push_back('\n');
  }
  return out;
}

void UpdateManifest::Save(const std::filesystem::path& file) const { WriteFileAtomic(file, Serialize()); }

bool IsFileCurrent(const UpdateManifest& stored, const ManifestEntry& serverLine,
                   const std::filesystem::path& localFile) {
  std::string md5 = serverLine.Md5();
  if (const ManifestEntry* s = stored.Find(serverLine.Name()); s && s->RawMd5() == md5) return true;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(localFile, ec)) return false;
  try {
    return engine::Md5File(localFile.string()) == md5;
  } catch (const std::exception&) {
    return false;  // unreadable counts as missing: it is fetched again
  }
}

UpdateChanges FindChanges(const UpdateManifest& stored, const UpdateManifest& server,
                          const std::filesystem::path& dataDir) {
  if (auto repeated = server.RepeatedPath())
    throw ManifestError(fmt::format("server files.txt: path \"{}\" appears on more than one line", Shown(*repeated)));
  UpdateChanges changes;
  for (const ManifestEntry& line : server.Entries()) {
    std::filesystem::path file = engine::JoinUnderRoot(dataDir, line.Path(), "manifest path");
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec)
      throw std::runtime_error(
          fmt::format("cannot create directory {}: {}", file.parent_path().string(), ec.message()));
    if (IsFileCurrent(stored, line, file)) continue;
    std::filesystem::remove(file, ec);
    if (ec) throw std::runtime_error(fmt::format("cannot delete old copy {}: {}", file.string(), ec.message()));
    changes.files.push_back(&line);
    changes.totalBytes += line.size;
  }
  return changes;
}

}  // namespace Tessel
