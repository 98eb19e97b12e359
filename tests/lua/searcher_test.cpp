// The script lookup rule and the two script roots (bundles, folders).
#include <gtest/gtest.h>

#include "engine/content/asset_bundle.h"
#include "engine/core/log.h"
#include "engine/io/archive.h"
#include "lua/searcher.h"
#include "lua/state.h"
#include "support/test_dirs.h"

namespace {

// The folders of a module name, lower-cased and joined with underscores after "lua", name the
// bundle, and the last part names the asset: "UI/Bag/BagPanel" gives lua_ui_bag and BagPanel.lua.
// A name without folders falls into plain "lua". Dots and slashes both separate parts, yet a
// trailing ".lua" stays the extension, and relPath keeps the original case.
TEST(ScriptLookupTest, ModuleNamesMapToBundleAndAsset) {
  struct Case {
    const char* module;
    const char* bundle;
    const char* asset;
    const char* rel;
  } cases[] = {
      {"Main", "lua", "Main.lua", "Main.lua"},
      {"Main.lua", "lua", "Main.lua", "Main.lua"},
      {"Logic/Network", "lua_logic", "Network.lua", "Logic/Network.lua"},
      {"Logic.Network", "lua_logic", "Network.lua", "Logic/Network.lua"},
      {"UI/Bag/BagPanel", "lua_ui_bag", "BagPanel.lua", "UI/Bag/BagPanel.lua"},
      {"3rd/cjson/util.lua", "lua_3rd_cjson", "util.lua", "3rd/cjson/util.lua"},
  };
  for (const Case& c : cases) {
    lua::ScriptLocation loc;
    std::string error;
    ASSERT_TRUE(lua::LocateScript(c.module, loc, error)) << c.module << ": " << error;
    EXPECT_EQ(loc.bundle, c.bundle) << c.module;
    EXPECT_EQ(loc.asset, c.asset) << c.module;
    EXPECT_EQ(loc.relPath, c.rel) << c.module;
  }
  // These names are refused outright, not cleaned up: parent and current-directory steps, absolute
  // paths, empty parts, backslashes and a drive letter. The word "refused" has to stay in the
  // error, because the log check in the next test looks for it too.
  for (const char* bad : {"../x", "Logic/../../etc/passwd", "/etc/passwd", "a//b", "", "a\\b", "C:/x", "./x"}) {
    lua::ScriptLocation loc;
    std::string error;
    EXPECT_FALSE(lua::LocateScript(bad, loc, error)) << bad;
    EXPECT_NE(error.find("refused"), std::string::npos) << bad;
  }
}

TEST(ScriptLookupTest, RequireFindsScriptsInBundlesOrFolders) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir / "lua/Logic/Util.lua", "return {from = 'folder'}");
  // This file really exists one level above the script root, so a failing '../secret' below shows
  // the name was refused and not merely that nothing was there.
  testing_support::WriteFile(dir / "secret.lua", "return {from = 'outside'}");
  engine::ArchiveWriter w;
  w.Add("index.json", R"({"assets": [{"name": "Util.lua", "type": "text", "path": "Logic/Util.lua"}]})");
  w.Add("Logic/Util.lua", "return {from = 'bundle'}");
  std::string bytes, error;
  ASSERT_TRUE(w.Finish(bytes, &error));

  lua::State state;
  lua::ScriptSearcher searcher;
  state.SetModuleResolver(searcher.Resolver());
  searcher.AddFolder(dir / "lua");
  ASSERT_TRUE(state.DoString("r = require('Logic/Util').from"));
  lua_getglobal(state.L(), "r");
  EXPECT_STREQ(lua_tostring(state.L(), -1), "folder");
  lua_pop(state.L(), 1);

  searcher.SetBundleMode(true);
  // The bundle is registered under the name the lookup rule derives from the folder "Logic"; under
  // another name the module would not be found in it.
  searcher.AddBundle("lua_logic", engine::AssetBundle::LoadFromMemory(bytes, "lua_logic", &error));
  ASSERT_TRUE(state.DoString("r = require('Logic.Util').from"));  // another name: loaded afresh
  lua_getglobal(state.L(), "r");
  EXPECT_STREQ(lua_tostring(state.L(), -1), "bundle");
  lua_pop(state.L(), 1);

  engine::LogCapture log;
  searcher.SetBundleMode(false);
  EXPECT_FALSE(state.DoString("require('../secret')"));
  EXPECT_TRUE(log.Contains("refused module name '../secret'")) << "logged with the reason";
  // DoModule has to refuse the name as well, since it is a second way in beside require.
  EXPECT_FALSE(state.DoModule("../secret"));
  EXPECT_FALSE(state.DoString("require('Logic/Missing')"));
  EXPECT_TRUE(log.Contains("module 'Logic/Missing' not found"));
}

}  // namespace
