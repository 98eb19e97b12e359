// Scripts written for Lua 5.1 shells run unchanged: the globals they expect, the environment
// functions and module(), and require reading package.path after the script roots.
#include <gtest/gtest.h>

#include <string>

#include "lua/state.h"
#include "support/lua_text.h"
#include "support/test_dirs.h"

namespace {

// Runs small Lua scripts in a fresh lua::State for each test and checks that what Lua 5.1 scripts
// lean on is present. Single expressions go through Eval, which turns a result or a raised error
// into text to compare; longer behaviour is one script full of asserts, where a failed assert
// makes DoString return false. The require test first installs a module resolver and then replaces
// package.path, so each module can come from just one of the two places.
class Lua51Habits : public ::testing::Test {
 protected:
  // pcall turns a raised error into "error: ..." text with its position kept. An expression that
  // doesn't compile breaks the whole chunk instead, and gives "<script error>". Only the first
  // value of a multiple result is kept.
  std::string Eval(const std::string& expr) {
    const std::string code = "local ok, v = pcall(function() return " + expr +
                             " end)\n"
                             "result = ok and tostring(v) or 'error: ' .. tostring(v)";
    if (!state.DoString(code)) return "<script error>";
    return testing_support::GlobalText(state.L(), "result");
  }
  lua::State state;
};

TEST_F(Lua51Habits, TheGlobalsOfLua51ScriptsAreThere) {
  struct Case {
    const char* expr;
    const char* expect;
  } cases[] = {
      {"bit.band(5, 3)", "1"},
      {"bit == require('bit') and lpeg == require('lpeg')", "true"},
      {"select('#', unpack({1, 2, 3}))", "3"},
      {"loadstring('return 2 + 5')()", "7"},
      {"select(2, loadstring('return +', 'chunk')):match('^%[string \"chunk\"%]:1:') ~= nil", "true"},
      {"table.getn({1, 2, 3})", "3"},
      {"table.maxn({[7] = 'x', 1, 2})", "7"},
      {"math.pow(2, 10)", "1024.0"},
      {"math.floor(math.atan2(1, 1) * 1000)", "785"},
      {"math.log10(1000)", "3.0"},
      {"string.format('%d', 3.0)", "3"},
  };
  // The table is written as Lua 5.4 prints floats, such as 1024.0; AsPrinted adapts that to the
  // runtime under test.
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expr), testing_support::AsPrinted(c.expect)) << c.expr;
}

TEST_F(Lua51Habits, EnvironmentsAndModulesAsLua51ScriptsUseThem) {
  // One chunk, so the steps build on each other: the second module('game.util') needs the table
  // the first one made, and its version == 3 shows that the table was not replaced. The writes to
  // version and Greet land in the module table, which is why the global version must still be nil.
  ASSERT_TRUE(state.DoString(R"lua(
    x = "global"
    local function reads() return x end
    local function sibling() return x end
    sandbox = {x = "sandboxed"}
    assert(setfenv(reads, sandbox) == reads)
    assert(reads() == "sandboxed" and getfenv(reads) == sandbox, "the function reads its new environment")
    assert(sibling() == "global", "a function that shared the old one keeps it")
    assert(getfenv(print) == _G and getfenv(0) == _G and getfenv() == _G)

    local function setsItsOwn()
      setfenv(1, {y = 5})
      return y
    end
    assert(setsItsOwn() == 5 and y == nil, "level 1: the calling function")
    local ok, err
    if not jit then  -- LuaJIT's own setfenv(0, env) changes the whole program's environment
      ok, err = pcall(setfenv, 0, {})
      assert(not ok and err:find("whole program"), err)
    end

    loadstring([[
      module("game.util", package.seeall)
      version = 3
      function Greet(name) return "hi " .. name .. " from " .. _NAME .. " " .. tostring(version) end
    ]])()
    assert(game.util.Greet("ann") == "hi ann from game.util 3", "module() and package.seeall")
    assert(package.loaded["game.util"] == game.util and game.util._PACKAGE == "game." and version == nil)
    loadstring("module('game.util') extra = true")()
    assert(game.util.extra and game.util.version == 3, "a second module() call reopens the same table")
    ok, err = pcall(loadstring("module('bit')"))
    assert(ok and package.loaded.bit._NAME == "bit", "an open module is that table")
    local clash = "a string"
    clashing = clash
    ok, err = pcall(loadstring("module('clashing.inner')"))
    assert(not ok and err:find("name conflict for module 'clashing.inner'"), err)
  )lua"));
}

TEST_F(Lua51Habits, RequireReadsPackagePathAfterTheScriptRoots) {
  testing_support::TempDir d;
  testing_support::WriteFile(d / "from_path.lua", "return { where = 'package.path' }");
  // Returning false passes the module on to the next searcher, so from_path and nowhere get as far
  // as package.path.
  state.SetModuleResolver([](const std::string& module, std::string& code, std::string& chunk, std::string&) {
    if (module != "rooted") return false;
    code = "return { where = 'roots' }";
    chunk = "rooted.lua";
    return true;
  });
  // The temporary directory becomes the whole path, so a failed require lists its nowhere.lua.
  ASSERT_TRUE(state.DoString("package.path = '" + (d / "?.lua") + "'"));
  EXPECT_EQ(Eval("require('rooted').where"), "roots");
  EXPECT_EQ(Eval("require('from_path').where"), "package.path");
  const std::string missing = Eval("require('nowhere')");
  EXPECT_NE(missing.find("no script in the script roots"), std::string::npos) << missing;
  EXPECT_NE(missing.find("nowhere.lua"), std::string::npos) << "the path searcher's tries are listed: " << missing;
}

}  // namespace
