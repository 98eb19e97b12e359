#include "update/data_file_repair.h"

#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/io/md5.h"
#include "framework/util.h"
#include "update/update_files.h"
#include "update/update_manifest.h"
#include "update/version_file.h"

namespace Tessel {

namespace fs = std::filesystem;

namespace {

std::string Md5OrEmpty(const std::string& path) {
  try {
    return engine::Md5File(path);
  } catch (const std::exception&) {
    return {};
  }
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// `path` below the data directory, as a manifest path ("lua/lua.assetbundle"); empty when
// it lies elsewhere (the package is read-only: what it holds is what shipped).
std::string BelowDataDirectory(const std::string& path) {
  const fs::path rel =
      fs::path(path).lexically_normal().lexically_relative(fs::path(Util::DataPath()).lexically_normal());
  const std::string text = rel.generic_string();
  if (text.empty() || text == "." || text.rfind("..", 0) == 0) return {};
  return text;
}

// The stored version, no newer than the package's (0 when the package has none to read).
void LowerStoredVersion() {
  int64_t packaged = 0;
  try {
    packaged =
        ParseContentVersion(ReadWholeFile(Util::AppContentPath() + std::string(kVersionTxt)), "package version.txt");
  } catch (const std::exception&) {
  }
  const fs::path file = fs::path(Util::DataPath()) / kVersionTxt;
  const std::string stored = ReadWholeFile(file);
  if (ParseContentVersion(stored, "stored version.txt") > packaged)
    WriteFileAtomic(file, FormatStoredVersion(packaged, GameVersionField(stored)));
}

}  // namespace

std::string RepairDataFile(const std::string& path) {
  const std::string rel = BelowDataDirectory(path);
  if (rel.empty()) return {};
  const fs::path storedFile = fs::path(Util::DataPath()) / kFilesTxt;
  try {
    UpdateManifest stored = UpdateManifest::Load(storedFile);
    const ManifestEntry* line = nullptr;
    for (const ManifestEntry& e : stored.Entries())
      if (e.Path() == rel) {
        line = &e;
        break;
      }
    if (!line) {
      engine::Log::Warningf("content check: {} does not open and the stored {} has no line for it; left as it is", path,
                            kFilesTxt);
      return {};
    }
    const std::string want = line->Md5(), have = Md5OrEmpty(path);
    if (have == want) {
      engine::Log::Warningf("content check: {} does not open, yet it is the file the stored {} names (md5 {})", path,
                            kFilesTxt, want);
      return {};
    }
    const std::string differs = "content check: " + path + " does not open and its md5 " +
                                (have.empty() ? "(unreadable)" : have) + " is not the stored " +
                                std::string(kFilesTxt) + "'s " + want;
    const std::string package = Util::AppContentPath() + rel;
    const bool packageHasIt = IsFile(package);
    if (packageHasIt && Md5OrEmpty(package) == want) {
      WriteFileAtomic(path, ReadWholeFile(package));
      engine::Log::Warningf("{}: replaced with the package's copy", differs);
      return path;
    }
    // The stored line said the file was current, and the stored version that the whole
    // content of that version was here. Without the line, and with the package's (older)
    // version, the next update check compares the manifests again and fetches the file (a
    // file it finds missing is always fetched), and only that file.
    std::vector<ManifestEntry> kept;
    for (const ManifestEntry& e : stored.Entries())
      if (&e != line) kept.push_back(e);
    std::error_code ec;
    fs::remove(path, ec);
    UpdateManifest(std::move(kept)).Save(storedFile);
    LowerStoredVersion();
    engine::Log::Warningf("{}: removed, to be fetched again at the next update check{}", differs,
                          packageHasIt ? " (the package's copy serves meanwhile)" : "");
    return packageHasIt ? package : std::string();
  } catch (const std::exception& e) {
    engine::Log::Warningf("content check: cannot check {} against the stored {}: {}", path, kFilesTxt, e.what());
    return {};
  }
}

}  // namespace Tessel
