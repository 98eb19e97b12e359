// Bundle archives: written by the packer's writer, read from a path or from memory.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>

#include "engine/content/asset_bundle.h"
#include "engine/core/asset.h"
#include "engine/io/archive.h"
#include "support/test_dirs.h"

namespace {

using testing_support::TempDir;

std::string MakeBundle(const std::string& index, std::vector<std::pair<std::string, std::string>> files) {
  engine::ArchiveWriter w;
  if (!index.empty()) w.Add("index.json", index);
  for (auto& [name, bytes] : files) w.Add(name, bytes);
  std::string out, error;
  EXPECT_TRUE(w.Finish(out, &error)) << error;
  return out;
}

const char* kIndex = R"({"assets": [
  {"name": "Main.lua", "type": "text", "path": "Main.lua"},
  {"name": "Game.lua", "type": "text", "path": "Logic/Game.lua", "data": {"note": 1}},
  {"name": "odd", "type": "unknown-kind", "path": "odd.bin"}]})";

TEST(ArchiveTest, WritesAndReadsEntriesReproducibly) {
  TempDir dir;
  std::string binary("a\0b\xff", 4);
  std::string bytes = MakeBundle("", {{"x/y.txt", "hello"}, {"bin", binary}});
  EXPECT_EQ(bytes, MakeBundle("", {{"x/y.txt", "hello"}, {"bin", binary}})) << "same input, same archive";

  std::string error;
  auto mem = engine::ArchiveReader::OpenMemory(bytes, &error);
  ASSERT_TRUE(mem) << error;
  std::string out;
  EXPECT_TRUE(mem->Read("bin", out));
  EXPECT_EQ(out, binary);
  EXPECT_FALSE(mem->Read("nope", out, &error));
  EXPECT_NE(error.find("no entry 'nope'"), std::string::npos);

  ASSERT_TRUE(engine::WriteFileAtomic(dir / "a.zip", bytes));
  auto file = engine::ArchiveReader::OpenFile(dir / "a.zip", &error);
  ASSERT_TRUE(file) << error;
  EXPECT_TRUE(file->Read("x/y.txt", out));
  EXPECT_EQ(out, "hello");
  EXPECT_EQ(file->EntryNames().size(), 2u);

  EXPECT_FALSE(engine::ArchiveReader::OpenFile(dir / "missing.zip", &error));
  EXPECT_NE(error.find("missing.zip"), std::string::npos);
  EXPECT_FALSE(engine::ArchiveReader::OpenMemory("not a zip at all", &error));
}

TEST(AssetBundleTest, TakesSharedTextAssetsByName) {
  TempDir dir;
  ASSERT_TRUE(engine::WriteFileAtomic(dir / "b.assetbundle",
                                      MakeBundle(kIndex, {{"Main.lua", "print(1)"}, {"Logic/Game.lua", "G = 1"}})));
  std::string error;
  auto bundle = engine::AssetBundle::LoadFromFile(dir / "b.assetbundle", &error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_EQ(bundle->GetName(), "b.assetbundle");
  auto main = bundle->LoadAsset<engine::TextAsset>("main.LUA");  // names ignore ASCII case
  ASSERT_TRUE(main);
  EXPECT_EQ(main->text(), "print(1)");
  EXPECT_EQ(main, bundle->LoadAsset<engine::TextAsset>("Main.lua")) << "assets are shared";
  EXPECT_EQ(bundle->FindEntry("Game.lua")->data->value("note", 0), 1);
  EXPECT_FALSE(bundle->LoadAsset("odd", {}, &error));
  EXPECT_NE(error.find("no loader for asset type 'unknown-kind'"), std::string::npos);
  EXPECT_FALSE(bundle->LoadAsset("absent", {}, &error));

  // Closing with assets destroys what was taken; without, holders keep it.
  engine::Ref<engine::TextAsset> weak(main.get());
  auto game = bundle->LoadAsset<engine::TextAsset>("Game.lua");
  bundle->Unload(true);
  EXPECT_FALSE(weak);
  EXPECT_FALSE(bundle->LoadAsset("Main.lua"));

  auto again = engine::AssetBundle::LoadFromMemory(
      MakeBundle(kIndex, {{"Main.lua", "print(2)"}, {"Logic/Game.lua", ""}}), "mem", &error);
  ASSERT_TRUE(again) << error;
  auto kept = again->LoadAsset<engine::TextAsset>("Main.lua");
  again->Unload(false);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->IsDestroyed());
  EXPECT_EQ(kept->text(), "print(2)");
}

TEST(AssetBundleTest, RefusesBundlesWithoutAUsableIndex) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "has no index"},
      {"{not json", "is not an object"},
      {R"({"assets": [{"name": "x"}]})", "needs string"},
      {R"([1, 2])", "is not an object"},
  };
  for (auto& [index, want] : cases) {
    std::string error;
    EXPECT_FALSE(engine::AssetBundle::LoadFromMemory(MakeBundle(index, {{"x", "y"}}), "b", &error));
    EXPECT_NE(error.find(want), std::string::npos) << index << " -> " << error;
  }
}

}  // namespace
