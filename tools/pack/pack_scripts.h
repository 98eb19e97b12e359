#pragma once
// `cove pack scripts SRC OUT`: a scripts tree -> scrambled script bundles,
// OUT/lua/<bundle>.assetbundle, one bundle per folder by the script lookup rule
// ("Logic/Game.lua" -> asset "Game.lua" of "lua_logic"; top-level files -> "lua").
// Each bundle is an asset-bundle archive whose whole file is XOR-scrambled with the key.
#include <filesystem>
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

}  // namespace pack
