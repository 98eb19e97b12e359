#pragma once
// `cove pack scripts SRC OUT`: a scripts tree -> scrambled script bundles,
// OUT/lua/<bundle>.assetbundle, one bundle per folder by the script lookup rule
// ("Logic/Game.lua" -> asset "Game.lua" of "lua_logic"; top-level files -> "lua").
// Each bundle is an asset-bundle archive whose whole file is XOR-scrambled with the key.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pack {

struct PackScriptsReport {
  int scripts = 0;
  std::vector<std::string> bundles;  // files written, in name order
};

// False with the reason on any failure (unreadable tree, two scripts mapping to one asset,
// a write error). Packing the same tree twice writes the same bytes.
bool PackScripts(const std::filesystem::path& src, const std::filesystem::path& out, const std::string& key,
                 PackScriptsReport& report, std::string& error);

// The parts of PackScripts the content packer builds on.
struct ScriptFile {
  std::string relPath;  // below the scripts tree: the bundle's entry
  std::string asset;    // the text asset's name ("Game.lua")
  std::filesystem::path file;
  std::string bytes;  // filled by whoever builds the bundle
};
// Script bundle name -> its scripts by lower-case asset name: sorted, so the index order (and
// the bytes) do not depend on the directory order.
using ScriptTree = std::map<std::string, std::map<std::string, ScriptFile>>;
// Every .lua file below `src` (folders followed through links), placed by the lookup rule;
// false with the reason (unreadable tree, two scripts mapping to one asset).
bool ListScripts(const std::filesystem::path& src, ScriptTree& tree, std::string& error);
// The scrambled bundle of one folder's scripts, their bytes filled; false with the reason.
bool BuildScriptBundle(const std::map<std::string, ScriptFile>& scripts, const std::string& key, std::string& out,
                       std::string& error);

}  // namespace pack
