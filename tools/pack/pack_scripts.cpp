/*
 * Turns a folder of .lua files into scrambled archives, one for each bundle. ListScripts maps
 * every file to a bundle and an asset name without reading it, PackScripts then loads the bytes
 * into that tree, and BuildScriptBundle makes an archive with an index from one bundle's scripts.
 * The bytes must be loaded before BuildScriptBundle is called, as it archives whatever `bytes`
 * holds.
 */
#include "pack/pack_scripts.h"

#include <nlohmann/json.hpp>

#include "engine/core/ascii.h"
#include "engine/io/archive.h"
#include "engine/io/files.h"
#include "framework/encrypt_util.h"
#include "lua/searcher.h"

namespace pack {

namespace fs = std::filesystem;

bool ListScripts(const fs::path& src, ScriptTree& tree, std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(src, ec)) {
    error = "scripts folder " + src.string() + " does not exist";
    return false;
  }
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
    auto& assets = tree[loc.bundle];
    // The key is the lowercased asset name, so "Main" and "main" in one bundle collide and are
    // refused, with both paths in the error.
    auto [slot, fresh] = assets.try_emplace(engine::AsciiLower(loc.asset));
    if (!fresh) {
      error = "scripts " + slot->second.relPath + " and " + rel + " would both be '" + loc.asset + "' in bundle '" +
              loc.bundle + "'";
      return false;
    }
    // `bytes` stays empty here; PackScripts fills it from `file`.
    slot->second = ScriptFile{rel, loc.asset, file, {}};
  }
  return true;
}

bool BuildScriptBundle(const std::map<std::string, ScriptFile>& scripts, const std::string& key, std::string& out,
                       std::string& error) {
  engine::ArchiveWriter writer;
  nlohmann::json index = {{"assets", nlohmann::json::array()}};
  // The map's order, by lowercased name, sets the order of index and entries, so it doesn't depend
  // on how the folder was walked. The index keeps the asset name's own case.
  for (const auto& [lower, s] : scripts) {
    index["assets"].push_back({{"name", s.asset}, {"type", "text"}, {"path", s.relPath}});
    writer.Add(s.relPath, s.bytes);
  }
  writer.Add("index.json", index.dump(1));
  if (!writer.Finish(out, &error)) return false;
  // Scrambling comes after Finish because it covers the finished archive, index included.
  Tessel::EncryptUtil::packXor(out, &key);
  return true;
}

bool PackScripts(const fs::path& src, const fs::path& out, const std::string& key, PackScriptsReport& report,
                 std::string& error) {
  ScriptTree tree;
  if (!ListScripts(src, tree, error)) return false;
  // An empty key is refused before any bundle is written.
  if (key.empty()) {
    error = "no script-bundle key";
    return false;
  }
  for (auto& [bundle, scripts] : tree) {
    for (auto& [lower, s] : scripts) {
      if (!engine::ReadFile(s.file.string(), s.bytes, &error)) return false;
      report.scripts++;
    }
    std::string bytes;
    if (!BuildScriptBundle(scripts, key, bytes, error)) return false;
    fs::path target = out / "lua" / (bundle + ".assetbundle");
    if (!engine::WriteFileAtomic(target.string(), bytes, &error)) return false;
    report.bundles.push_back(target.string());
  }
  return true;
}

}  // namespace pack
