#include "pack/pack_scripts.h"

#include <nlohmann/json.hpp>

#include <map>

#include "engine/core/ascii.h"
#include "engine/io/archive.h"
#include "engine/io/files.h"
#include "framework/encrypt_util.h"
#include "lua/searcher.h"

namespace pack {

namespace fs = std::filesystem;

namespace {

struct Script {
  std::string relPath;
  std::string asset;
  std::string bytes;
};

}  // namespace

bool PackScripts(const fs::path& src, const fs::path& out, const std::string& key, PackScriptsReport& report,
                 std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(src, ec)) {
    error = "scripts folder " + src.string() + " does not exist";
    return false;
  }
  if (key.empty()) {
    error = "no script-bundle key";
    return false;
  }
  // Sorted, so the index order (and the bytes) do not depend on the directory order.
  std::map<std::string, std::map<std::string, Script>> bundles;  // bundle -> lower asset -> script
  std::vector<fs::path> files;
  fs::path failed = src;  // the folder the iterator could not open: the one it was entering
  for (fs::recursive_directory_iterator it(src, fs::directory_options::follow_directory_symlink, ec), end;
       !ec && it != end;) {
    if (it->is_regular_file(ec) && it->path().extension() == ".lua") files.push_back(it->path());
    failed = it->is_directory(ec) ? it->path() : src;
    it.increment(ec);
  }
  if (ec) {
    error = "cannot read " + failed.string() + ": " + ec.message();
    return false;
  }
  for (const fs::path& file : files) {
    std::string rel = file.lexically_relative(src).generic_string();
    lua::ScriptLocation loc;
    std::string why;
    if (!lua::LocateScript(rel, loc, why)) {
      error = "cannot pack " + rel + ": " + why;
      return false;
    }
    std::string bytes;
    if (!engine::ReadFile(file.string(), bytes, &error)) return false;
    auto& assets = bundles[loc.bundle];
    auto [slot, fresh] = assets.try_emplace(engine::AsciiLower(loc.asset));
    if (!fresh) {
      error = "scripts " + slot->second.relPath + " and " + rel + " would both be '" + loc.asset + "' in bundle '" +
              loc.bundle + "'";
      return false;
    }
    slot->second = Script{rel, loc.asset, std::move(bytes)};
  }
  for (auto& [bundle, assets] : bundles) {
    engine::ArchiveWriter writer;
    nlohmann::json index = {{"assets", nlohmann::json::array()}};
    for (auto& [lower, s] : assets) {
      index["assets"].push_back({{"name", s.asset}, {"type", "text"}, {"path", s.relPath}});
      writer.Add(s.relPath, std::move(s.bytes));
      report.scripts++;
    }
    writer.Add("index.json", index.dump(1));
    std::string bytes;
    if (!writer.Finish(bytes, &error)) return false;
    Tessel::EncryptUtil::packXor(bytes, &key);
    fs::path target = out / "lua" / (bundle + ".assetbundle");
    if (!engine::WriteFileAtomic(target.string(), bytes, &error)) return false;
    report.bundles.push_back(target.string());
  }
  return true;
}

}  // namespace pack
