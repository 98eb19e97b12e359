// `cove pack scripts`: a scripts tree becomes scrambled bundles the shell can open.
#include <gtest/gtest.h>

#include "engine/content/asset_bundle.h"
#include "engine/core/asset.h"
#include "framework/encrypt_util.h"
#include "pack/pack_scripts.h"
#include "support/test_dirs.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Undoes the scrambling in memory with packXor, which changes bytes in place, then opens the plain
// bytes as a bundle. A failure is recorded in the test and gives a null pointer.
std::shared_ptr<engine::AssetBundle> OpenScrambled(const std::string& path, const std::string& key) {
  std::string bytes = ReadFile(path);
  Tessel::EncryptUtil::packXor(bytes, &key);
  std::string error;
  auto b = engine::AssetBundle::LoadFromMemory(bytes, path, &error);
  EXPECT_TRUE(b) << error;
  return b;
}

// Bundle names come from the folder path in lower case with separators as underscores, after
// "lua": UI/Bag gives lua_ui_bag, and scripts at the root go to plain lua. Asset names keep their
// case and the .lua ending.
TEST(PackScriptsTest, OneScrambledBundlePerFolderByTheLookupRule) {
  TempDir src, out;
  WriteFile(src / "Main.lua", "function Main() end");
  WriteFile(src / "Logic/Network.lua", "Network = {}");
  WriteFile(src / "Logic/Game.lua", "Game = {}");
  WriteFile(src / "UI/Bag/BagPanel.lua", "BagPanel = {}");
  WriteFile(src / "Logic/readme.txt", "not a script");
  const std::string key = "abcdefgh";

  pack::PackScriptsReport report;
  std::string error;
  ASSERT_TRUE(pack::PackScripts(src.path(), out.path(), key, report, error)) << error;
  EXPECT_EQ(report.scripts, 4);
  // The root, Logic and UI/Bag make three bundles; readme.txt counts neither as a script nor as an
  // entry.
  ASSERT_EQ(report.bundles.size(), 3u);

  std::string raw = ReadFile(out / "lua/lua_logic.assetbundle");
  // PK are the opening bytes of a zip archive, which must not show before unscrambling.
  EXPECT_NE(raw.substr(0, 2), "PK") << "the whole file is scrambled";
  auto logic = OpenScrambled(out / "lua/lua_logic.assetbundle", key);
  ASSERT_TRUE(logic);
  EXPECT_EQ(logic->LoadAsset<engine::TextAsset>("Game.lua")->text(), "Game = {}");
  EXPECT_EQ(logic->entries().size(), 2u);
  EXPECT_EQ(OpenScrambled(out / "lua/lua.assetbundle", key)->LoadAsset<engine::TextAsset>("Main.lua")->text(),
            "function Main() end");
  EXPECT_TRUE(OpenScrambled(out / "lua/lua_ui_bag.assetbundle", key)->Contains("BagPanel.lua"));

  // Packing again writes the same bytes.
  TempDir out2;
  ASSERT_TRUE(pack::PackScripts(src.path(), out2.path(), key, report, error));
  EXPECT_EQ(ReadFile(out2 / "lua/lua_logic.assetbundle"), raw);
}

TEST(PackScriptsTest, RefusesScriptsThatWouldShareAnAsset) {
  TempDir src, out;
  WriteFile(src / "Logic/Game.lua", "a");
  // Differs from the path above only in case, so both would become the same asset of lua_logic.
  // The test needs a file system that tells the two paths apart.
  WriteFile(src / "logic/game.lua", "b");
  pack::PackScriptsReport report;
  std::string error;
  EXPECT_FALSE(pack::PackScripts(src.path(), out.path(), "abcdefgh", report, error));
  EXPECT_NE(error.find("would both be"), std::string::npos) << error;
  EXPECT_FALSE(pack::PackScripts(src / "missing", out.path(), "abcdefgh", report, error));
}

}  // namespace
