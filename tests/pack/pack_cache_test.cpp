// `cove pack` into an OUT it packed before: what is unchanged comes from the last output, and
// the trees are the bytes a clean pack writes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "pack/pack_cache.h"
#include "pack/pack_content.h"
#include "shell/shell.h"
#include "support/content_tree.h"
#include "support/test_dirs.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Every file of both trees, by its path below OUT.
std::map<std::string, std::string> Trees(const fs::path& out) {
  std::map<std::string, std::string> files;
  for (const char* tree : {"package", "server"})
    for (const auto& e : fs::recursive_directory_iterator(out / tree))
      if (e.is_regular_file()) files[e.path().lexically_relative(out).generic_string()] = ReadFile(e.path());
  return files;
}

struct Packer {
  pack::PackContentOptions options;
  pack::PackContentReport report;
  std::string error;
  double seconds = 0;
  Packer() {
    shell::RegisterComponentTypes();
    options.key = "abcdefgh";
  }
  bool Pack(const fs::path& src, const fs::path& out) {
    const auto began = std::chrono::steady_clock::now();
    const bool ok = pack::PackContent(src, out, options, report, error);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return ok;
  }
};

// The trees a pack from nothing writes of `src`.
std::map<std::string, std::string> CleanTrees(const fs::path& src, const pack::PackContentOptions& base) {
  TempDir clean;
  Packer p;
  p.options = base;
  p.options.cache = false;
  EXPECT_TRUE(p.Pack(src, clean.path())) << p.error;
  EXPECT_FALSE(fs::exists(clean.path() / ".pack-cache"));
  return Trees(clean.path());
}

// Files made a moment ago count as settled, so the inputs' memo is used as after a pause.
struct SettledInputs {
  int64_t was = pack::PackCache::racyNs;
  SettledInputs() { pack::PackCache::racyNs = 0; }
  ~SettledInputs() { pack::PackCache::racyNs = was; }
};

TEST(PackCache, EachKindOfChangeRepacksToTheBytesOfACleanPack) {
  SettledInputs settled;
  TempDir src, out;
  testing_support::WriteContentTree(src.path());  // 20 bundles of 100 assets
  Packer p;
  ASSERT_TRUE(p.Pack(src.path(), out.path())) << p.error;
  std::printf("clean pack of 2,000 assets: %.3f s\n", p.seconds);
  ASSERT_TRUE(p.Pack(src.path(), out.path())) << p.error;
  std::printf("unchanged: %.3f s\n", p.seconds);
  EXPECT_EQ(p.report.unchangedBundles, 20);
  EXPECT_EQ(Trees(out.path()), CleanTrees(src.path(), p.options));

  const fs::path b3 = src.path() / "bundles/b03";
  struct Case {
    const char* change;
    std::function<void()> apply;
    int unchangedBundles;
  } cases[] = {
      {"a picture", [&] { WriteFile(b3 / "s5.png", testing_support::TreePicture(8, 99)); }, 19},
      {"a template", [&] { WriteFile(b3 / "T2.json", testing_support::TreeTemplate("T2", "s1", "changed")); }, 19},
      {"a script", [&] { WriteFile(src.path() / "lua/Logic/M3.lua", "M3 = {changed = true}\n"); }, 20},
      {"a new script folder", [&] { WriteFile(src.path() / "lua/UI/Bag.lua", "Bag = {}\n"); }, 20},
      {"a loose picture", [&] { WriteFile(src.path() / "vrn_res/loading.png", testing_support::TreePicture(8, 5)); },
       20},
      {"a built-in template", [&] { WriteFile(src.path() / "Resources/Canvas.json", R"({"name": "Canvas2"})"); }, 20},
      {"an asset added",
       [&] {
         WriteFile(b3 / "extra.txt", "more");
         std::string desc = ReadFile(b3 / "bundle.json");
         desc.insert(desc.find('[') + 1, R"({"name": "extra", "type": "text", "file": "extra.txt"},)");
         WriteFile(b3 / "bundle.json", desc);
       },
       19},
      {"a protocol added",
       [&] { WriteFile(src.path() / "net/game.proto", "syntax = \"proto3\";\nmessage Hello { int32 id = 1; }\n"); },
       20},
      {"a protocol changed",
       [&] { WriteFile(src.path() / "net/game.proto", "syntax = \"proto3\";\nmessage Hello { int64 id = 1; }\n"); },
       20},
      {"a bundle removed", [&] { fs::remove_all(src.path() / "bundles/b19"); }, 19},
      // The same size, and the old modification time put back: the change time still tells.
      {"bytes changed behind the same size and time",
       [&] {
         const fs::path f = b3 / "x0.txt";
         const auto when = fs::last_write_time(f);
         std::string text = ReadFile(f);
         text[0] = text[0] == 'l' ? 'L' : 'l';
         WriteFile(f, text);
         fs::last_write_time(f, when);
       },
       18},
      {"the version only", [&] { p.options.version = 1001; }, 19},
  };
  for (const Case& c : cases) {
    c.apply();
    ASSERT_TRUE(p.Pack(src.path(), out.path())) << c.change << ": " << p.error;
    std::printf("%s: %.3f s\n", c.change, p.seconds);
    EXPECT_EQ(p.report.unchangedBundles, c.unchangedBundles) << c.change;
    EXPECT_EQ(Trees(out.path()), CleanTrees(src.path(), p.options)) << c.change;
  }
  EXPECT_EQ(ReadFile(out.path() / "server/version.txt"), "1001|1000");
}

TEST(PackCache, WhatTheCacheCannotVouchForIsMadeAgain) {
  SettledInputs settled;
  TempDir src, out;
  testing_support::WriteContentTree(src.path(), {4, 10, 8, 4});
  Packer p;
  ASSERT_TRUE(p.Pack(src.path(), out.path())) << p.error;
  const auto clean = CleanTrees(src.path(), p.options);

  // Output files written over in place (not replaced): their bytes are no longer the record's.
  // With one copy spoilt the other still serves; with both the bundle is made again.
  auto spoil = [&](const char* path) {
    std::ofstream(out.path() / path, std::ios::binary | std::ios::in) << "PK garbage";
  };
  spoil("package/b01.assetbundle");
  ASSERT_TRUE(p.Pack(src.path(), out.path())) << p.error;
  EXPECT_EQ(p.report.unchangedBundles, 4);
  EXPECT_EQ(Trees(out.path()), clean);
  spoil("package/b01.assetbundle");
  spoil("server/1000/b01.assetbundle");
  ASSERT_TRUE(p.Pack(src.path(), out.path())) << p.error;
  EXPECT_EQ(p.report.unchangedBundles, 3);
  EXPECT_EQ(Trees(out.path()), clean);
  // A hand edit of one tree's file leaves the other tree's alone.
  spoil("server/1000/files.txt");
  EXPECT_EQ(ReadFile(out.path() / "package/files.txt"), clean.at("package/files.txt"));
  ASSERT_TRUE(p.Pack(src.path(), out.path())) << p.error;
  EXPECT_EQ(Trees(out.path()), clean);

  // An index that cannot be read is an empty cache.
  WriteFile(out.path() / ".pack-cache/index.json", "{\"format\": 1, \"settings\": ");
  ASSERT_TRUE(p.Pack(src.path(), out.path())) << p.error;
  EXPECT_EQ(p.report.unchangedBundles, 0);
  EXPECT_EQ(Trees(out.path()), clean);

  // Other settings (another script key) reuse nothing.
  p.options.key = "hgfedcba";
  ASSERT_TRUE(p.Pack(src.path(), out.path())) << p.error;
  EXPECT_EQ(p.report.unchangedBundles, 0);
  EXPECT_EQ(Trees(out.path()), CleanTrees(src.path(), p.options));
  p.options.key = "abcdefgh";
  ASSERT_TRUE(p.Pack(src.path(), out.path())) << p.error;

  // A failed pack leaves the last output in place; once mended, the rest is reused.
  const std::string good = ReadFile(src.path() / "bundles/b02/T1.json");
  WriteFile(src.path() / "bundles/b02/T1.json", R"({"components": [{"type": "Nope"}]})");
  EXPECT_FALSE(p.Pack(src.path(), out.path()));
  EXPECT_NE(p.error.find("unknown component type 'Nope'"), std::string::npos) << p.error;
  EXPECT_EQ(Trees(out.path()), clean);
  WriteFile(src.path() / "bundles/b02/T1.json", good);
  ASSERT_TRUE(p.Pack(src.path(), out.path())) << p.error;
  EXPECT_EQ(p.report.unchangedBundles, 4);
  EXPECT_EQ(Trees(out.path()), clean);

  // Without the cache the pack starts from nothing and leaves none.
  p.options.cache = false;
  ASSERT_TRUE(p.Pack(src.path(), out.path())) << p.error;
  EXPECT_EQ(p.report.unchangedBundles, 0);
  EXPECT_FALSE(fs::exists(out.path() / ".pack-cache"));
  EXPECT_EQ(Trees(out.path()), clean);
}

}  // namespace
