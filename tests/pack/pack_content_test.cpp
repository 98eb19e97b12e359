// `cove pack SRC OUT` on the demo's content and on broken trees.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "assets/kv_assetbundle_load.h"
#include "engine/content/asset_bundle.h"
#include "engine/content/bundle_manifest.h"
#include "engine/content/object_template.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/io/archive.h"
#include "engine/io/md5.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "pack/pack_content.h"
#include "shell/shell.h"
#include "support/media.h"
#include "support/test_dirs.h"
#include "update/update_manifest.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Runs pack::PackContent on the demo and on small trees written into temporary folders, then
// judges the result from outside. A successful pack is read back with the engine's own loaders and
// compared byte for byte, while a failed one must return false with a given phrase in its error
// text. The tests reach the packer through the Pack helper, which fixes the script key so that two
// runs can be compared. Resources and the declared layers are static state shared by the whole
// process, so the tests that fill them reset them at their end.
const fs::path kDemo = fs::path(COVE_SOURCE_DIR) / "content/demo";
// Written by Python's zipfile with ZIP_LZMA.
const fs::path kLzmaBundle = fs::path(COVE_SOURCE_DIR) / "tests/engine/zips/lzma.assetbundle";

// Component types are registered before packing because the packer checks the types that templates
// name; an unregistered one fails as an unknown component type. The error parameter receives the
// packer's message, and r may be null when the caller has no use for the counts.
bool Pack(const fs::path& src, const fs::path& out, std::string& error, pack::PackContentReport* r = nullptr) {
  shell::RegisterComponentTypes();
  pack::PackContentOptions options;
  options.key = "abcdefgh";
  pack::PackContentReport report;
  bool ok = pack::PackContent(src, out, options, report, error);
  // The report is copied out even when the pack failed, so check the result before relying on its
  // numbers.
  if (r) *r = report;
  return ok;
}

// Works from the outside in: version files first, then each manifest line against the files on
// disk, then a real loader started on the package folder.
TEST(PackContent, DemoBecomesAPackageAndAServerTreeTheShellLoads) {
  TempDir out;
  std::string error;
  pack::PackContentReport report;
  ASSERT_TRUE(Pack(kDemo, out.path(), error, &report)) << error;
  const fs::path pkg = out.path() / "package", srv = out.path() / "server";
  EXPECT_EQ(ReadFile(pkg / "version.txt"), "1000|1000");
  EXPECT_EQ(ReadFile(srv / "version.txt"), "1000|1000");
  EXPECT_EQ(ReadFile(pkg / "buildversion.txt"), "demo-1");
  EXPECT_EQ(ReadFile(pkg / "files.txt"), ReadFile(srv / "1000/files.txt"));

  auto manifest = Tessel::UpdateManifest::Load(pkg / "files.txt");
  // The count comes from two sides, the packer's own tally and the parsed file, so a line that is
  // written but does not parse shows up here.
  ASSERT_EQ(manifest.Size(), report.manifestLines);
  for (const auto& line : manifest.Entries()) {
    const fs::path onServer = srv / "1000" / line.Path();
    ASSERT_TRUE(fs::exists(onServer)) << line.Line();
    // Hash and size are recomputed from the server's copy. The package copy is compared with that
    // same copy further down, so the two checks together tie both trees to the manifest.
    EXPECT_EQ(engine::Md5File(onServer.string()), line.Md5()) << line.Line();
    EXPECT_EQ(static_cast<int64_t>(fs::file_size(onServer)), line.size) << line.Line();
    // An inGame file lies on the server twice, below 1000 under its manifest path and in skinRes
    // under its bare name, and both copies must hold the same bytes.
    if (line.Group() == "inGame") {
      EXPECT_TRUE(line.IsBackgroundFile());
      EXPECT_FALSE(fs::exists(pkg / line.Path())) << "the background group stays on the server";
      EXPECT_EQ(ReadFile(srv / "skinRes" / line.Name()), ReadFile(onServer));
    } else {
      EXPECT_EQ(ReadFile(pkg / line.Path()), ReadFile(onServer)) << line.Line();
    }
  }
  // Find's result is dereferenced on the next line, so this has to be an ASSERT that ends the
  // test, not an EXPECT that carries on.
  ASSERT_TRUE(manifest.Find("tex_skin.assetbundle"));
  EXPECT_EQ(manifest.Find("tex_skin.assetbundle")->Group(), "inGame");
  ASSERT_TRUE(manifest.Find("lua/lua.assetbundle"));
  EXPECT_TRUE(manifest.Find("lua/lua.assetbundle")->IsUnpackedOnFirstStart());
  EXPECT_TRUE(manifest.Find("vrn_res/vrn_loading.png"));
  EXPECT_TRUE(fs::exists(pkg / "Resources/Canvas.json"));

  // The shell reads it: the manifest's chain, then a panel with its pictures and font.
  engine::Engine engine;
  // Both paths are set before the loader is created and started, since its initialization reads
  // the manifest from the package folder.
  engine.platform().packageContentPath = pkg.string();
  engine.platform().dataDirectory = (out.path() / "data").string();
  auto* loader = engine.scene().Create("GameManager")->AddComponent<KvAssetbundleLoad>();
  // No engine step runs between this call and the manifest check, so the routine has to get as far
  // as loading the manifest before StartRoutine returns.
  loader->StartRoutine(loader->Initialize({}));
  ASSERT_TRUE(loader->manifest());
  // Vectors compare in order, so this pins the sequence of the dependencies as well as the set.
  EXPECT_EQ(loader->manifest()->GetAllDependencies("ui_main.assetbundle"),
            (std::vector<std::string>{"ui_common.assetbundle", "tex_common.assetbundle", "font_main.assetbundle"}));
  std::shared_ptr<engine::ObjectTemplate> panel;
  // The callback writes to a local by reference, and the panel is tested on the next line, so the
  // load must call back before it returns.
  loader->SyncLoadSceneObject("ui_main", "MainPanel", [&](auto t) { panel = t; });
  ASSERT_TRUE(panel);
  engine::SceneObject* obj = panel->Instantiate();
  ASSERT_TRUE(obj);
  auto* bg = obj->GetComponent<engine::Image>();
  ASSERT_TRUE(bg);
  EXPECT_TRUE(bg->sprite()) << "the sprite of a dependency bundle";
  auto* title = obj->transform()->Find("Title")->sceneObject()->GetComponent<engine::Text>();
  ASSERT_TRUE(title);
  EXPECT_TRUE(title->font());
  EXPECT_EQ(title->text(), "欢迎来到游戏");
  loader->UnloadAsset("ui_main", false);
  // Releasing ui_main must also drop the bundles that were loaded as its dependencies; one left
  // behind would keep this map from being empty.
  EXPECT_TRUE(loader->m_bundles.empty());

  // Reproducible: the same tree packs to the same bytes.
  TempDir again;
  ASSERT_TRUE(Pack(kDemo, again.path(), error)) << error;
  // Comparing this one file is enough for the listed content, because its lines carry the MD5 and
  // size of the files they name.
  EXPECT_EQ(ReadFile(again.path() / "package/files.txt"), ReadFile(pkg / "files.txt"));
  // Drops what the static resource cache took from this package, so that a later test does not get
  // it.
  engine::Resources::Clear();
}

// One table row is one broken tree. The rows share a single output folder, so the two existence
// checks near the end cover the whole run of failures at once.
TEST(PackContent, BrokenTreesFailNamingTheFileAndLeaveTheOldOutput) {
  TempDir out;
  struct Case {
    // Written as bundles/b1/bundle.json. The names in files are relative to that same folder, and
    // reason is a piece of the expected message, not its full text.
    const char* bundleJson;
    std::vector<std::pair<std::string, std::string>> files;
    const char* reason;
  } cases[] = {
      {R"({"assets":[{"name":"x","type":"text","file":"../../pack.json"}]})", {}, "leaves the bundle folder"},
      {R"({"assets":[{"name":"x","type":"picture","file":"a.txt"}]})",
       {{"a.txt", "x"}},
       "unknown asset type 'picture'"},
      {R"({"assets":[{"name":"x","type":"sprite","file":"a.txt"}]})", {{"a.txt", "not a png"}}, "asset 'x'"},
      {R"({"dependencies":["nowhere"],"assets":[]})", {}, "nowhere.assetbundle, which is not a bundle"},
      {R"({"dependencies":["b1"],"assets":[]})", {}, "dependency cycle"},
      {R"({"assets":[{"name":"P","type":"template","file":"P.json"}]})",
       {{"P.json", R"({"components":[{"type":"Nope"}]})"}},
       "unknown component type 'Nope'"},
      {R"({"assets":[{"name":"x","type":"text","file":"missing.txt"}]})", {}, "cannot read asset file"},
      {"{not json", {}, "not a JSON object"},
      {R"({"assets":[{"name":"x","type":"sprite","file":"bomb.png"}]})",
       {{"bomb.png", testing_support::PictureClaiming("png", 23000, 23000)}},
       "asset 'x' (" /* the file */},
      {R"({"assets":[{"name":"x","type":"texture","file":"bomb.jpg"}]})",
       {{"bomb.jpg", testing_support::PictureClaiming("jpeg", 23000, 23000)}},
       "23000 x 23000 pixels, more than 8192 a side"},
      {R"({"assets":[{"name":"P","type":"template","file":"P.json"}]})",
       {{"P.json", R"({"children":[)" +
                       [] {
                         // Starts with one child and appends 100000 more, so the template has
                         // 100001 children, well past the limit of 10000 that the message names.
                         std::string s = "{}";
                         for (int i = 0; i < 100000; ++i) s += ",{}";
                         return s;
                       }() +
                       "]}"}},
       "the template holds more than 10000 objects"},
      {R"({"archive":"fx.assetbundle"})", {{"fx.assetbundle", ReadFile(kLzmaBundle)}}, "packed with LZMA"},
      {R"({"archive":"fx.assetbundle","assets":[]})", {{"fx.assetbundle", "x"}}, "in place of 'assets'"},
      {R"({"archive":"../../pack.json"})", {}, "archive '../../pack.json' leaves the bundle folder"},
      {R"({"archive":"fx.assetbundle"})",
       {{"fx.assetbundle",
         testing_support::Bundle(R"({"assets":[{"name":"star","type":"sprite","path":"star.png"}]})",
                                 {{"star.png", testing_support::PictureClaiming("png", 9000, 9000)}})}},
       "asset 'star' (star.png): the picture is 9000 x 9000 pixels"},
  };
  // The source tree is new for each row, so files from one case cannot cause or hide the failure
  // of the next.
  for (const Case& c : cases) {
    TempDir src;
    WriteFile(src.path() / "pack.json", R"({"version": 3, "gameVersion": "7"})");
    WriteFile(src.path() / "bundles/b1/bundle.json", c.bundleJson);
    // b2 closes a cycle only when b1 names it.
    WriteFile(src.path() / "bundles/b2/bundle.json", R"({"dependencies":["b1"],"assets":[]})");
    for (auto& [name, bytes] : c.files) WriteFile(src.path() / "bundles/b1" / name, bytes);
    // Wrapping the reason in std::string makes this a comparison of text; two const char pointers
    // would be compared by address. The row's own JSON is then replaced so that b1 depends on b2,
    // which depends on b1.
    if (std::string(c.reason) == "dependency cycle")
      WriteFile(src.path() / "bundles/b1/bundle.json", R"({"dependencies":["b2"],"assets":[]})");
    std::string error;
    EXPECT_FALSE(Pack(src.path(), out.path(), error)) << c.bundleJson;
    // Returning false is not enough: a tree refused for some other reason would pass the line
    // above but fail here.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.bundleJson << " -> " << error;
  }
  {
    // A pipe named as an asset would block the packer for ever.
    TempDir src;
    WriteFile(src.path() / "pack.json", R"({"version": 3, "gameVersion": "7"})");
    WriteFile(src.path() / "bundles/b1/bundle.json", R"({"assets":[{"name":"x","type":"text","file":"pipe"}]})");
    // Mode 0600 lets the owner read and write the pipe, so the refusal has to come from the kind
    // of file and not from its permissions.
    ASSERT_EQ(::mkfifo((src.path() / "bundles/b1/pipe").c_str(), 0600), 0);
    std::string error;
    EXPECT_FALSE(Pack(src.path(), out.path(), error));
    EXPECT_NE(error.find("pipe: not a regular file"), std::string::npos) << error;
  }
  {
    // A loose picture is read as far as its header: a bomb is refused, other files pass.
    TempDir src;
    WriteFile(src.path() / "pack.json", R"({"version": 3, "gameVersion": "7"})");
    WriteFile(src.path() / "vrn_res/notes.txt", "not a picture, and not named as one");
    // The upper-case extension checks that pictures are recognized whatever the case of their
    // suffix. With 4 by 30000 the width is well within 8192, so the height alone must be enough to
    // refuse it.
    WriteFile(src.path() / "vrn_res/bg/loading.PNG", testing_support::PictureClaiming("png", 4, 30000));
    std::string error;
    EXPECT_FALSE(Pack(src.path(), out.path(), error));
    EXPECT_NE(error.find("vrn_res/bg/loading.PNG: the picture is 4 x 30000 pixels, more than 8192 a side"),
              std::string::npos)
        << error;
  }
  EXPECT_FALSE(fs::exists(out.path() / "package")) << "no tree from a failed pack";
  EXPECT_FALSE(fs::exists(out.path() / ".pack-tmp")) << "and nothing half-built left behind";
  std::string error;
  // This output would lie inside the demo's source folder, so the refusal also keeps the test from
  // writing into the checkout.
  EXPECT_FALSE(Pack(kDemo, kDemo / "out", error));
  EXPECT_NE(error.find("outside the content tree"), std::string::npos);
}

// A bundle another zip tool wrote (bzip2 entries, which pack 3 s of silence 5000 to 1) is
// taken as it is, and the shell reads it from the package.
TEST(PackContent, ABundleWrittenElsewhereIsTakenAsItIs) {
  // The archive is built in memory with both entries as bzip2, a method the packer has to accept
  // as it stands and not repack.
  engine::ArchiveWriter w;
  w.Add("index.json", R"({"assets":[{"name":"silence","type":"text","path":"silence.raw"}]})",
        engine::ArchiveWriter::Method::Bzip2);
  w.Add("silence.raw", std::string(576044, '\0'), engine::ArchiveWriter::Method::Bzip2);
  std::string zip, error;
  ASSERT_TRUE(w.Finish(zip, &error)) << error;
  TempDir src, out;
  WriteFile(src.path() / "pack.json", R"({"version": 3, "gameVersion": "7"})");
  // The name given here, the folder fx and the file quiet.zip all differ, which shows that the
  // packed file takes its name from the name field: fx_quiet.assetbundle.
  WriteFile(src.path() / "bundles/fx/bundle.json", R"({"name":"fx_quiet","archive":"built/quiet.zip"})");
  WriteFile(src.path() / "bundles/fx/built/quiet.zip", zip);
  ASSERT_TRUE(Pack(src.path(), out.path(), error)) << error;
  const fs::path packed = out.path() / "package/fx_quiet.assetbundle";
  // Byte equality proves the archive was copied and not rebuilt, as even a rebuilt zip with the
  // same entries could differ.
  EXPECT_EQ(ReadFile(packed), zip);
  auto bundle = engine::AssetBundle::LoadFromFile(packed.string(), &error);
  ASSERT_TRUE(bundle) << error;
  auto text = bundle->LoadAsset<engine::TextAsset>("silence", &error);
  ASSERT_TRUE(text) << error;
  // The full 576044 bytes must come back, so a limit on the unpacked size or ratio must leave room
  // for an entry like this.
  EXPECT_EQ(text->text().size(), 576044u);
  bundle->Unload(true);
}

// Where OUT may be, however it is written: relative folders that do not exist yet included.
TEST(PackContent, OutputFolderOutsideTheTreeInAnySpelling) {
  TempDir dir;
  WriteFile(dir.path() / "src/pack.json", R"({"version": 3, "gameVersion": "7"})");
  WriteFile(dir.path() / "src/lua/Main.lua", "function Main() end\n");
  struct Case {
    const char* out;
    bool ok;
  };
  // The working directory belongs to the whole process. It is saved here and put back after the
  // loop, which uses EXPECT throughout so that a failed case does not return before the restore.
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  // In deeper/out3 neither folder exists yet, so the path must be resolved without relying on the
  // disk. The spelling ./src/../src/inner comes down to src/inner and is refused, as is the tree
  // itself.
  for (const Case& c : {Case{"out1", true}, Case{"./out2", true}, Case{"deeper/out3", true}, Case{"src/out", false},
                        Case{"./src/../src/inner", false}, Case{"src", false}}) {
    std::string error;
    // The source is given as a relative path too, so both sides need resolving before they can be
    // compared.
    EXPECT_EQ(Pack("src", c.out, error), c.ok) << c.out << ": " << error;
    if (c.ok)
      EXPECT_TRUE(fs::exists(dir.path() / c.out / "package/version.txt")) << c.out;
    else
      EXPECT_NE(error.find("outside the content tree"), std::string::npos) << c.out << ": " << error;
  }
  fs::current_path(before);
}

// Templates and scripts name layers: the engine's own ("drop" for the items a tap in a match
// picks up) and those the game declares in pack.json, which reach the package for the shell.
TEST(PackContent, TemplatesNameTheEnginesLayersAndTheGamesOwn) {
  const char* bundle = R"({"assets":[{"name":"Item","type":"template","file":"Item.json"}]})";
  // One child uses a layer built into the engine and the other a layer that exists only if
  // pack.json declares it, so the same item serves the good tree and the bad ones.
  const char* item = R"({"name":"Item","children":[{"name":"body","layer":"drop"},{"name":"feet","layer":"Ground"}]})";
  TempDir src, out;
  WriteFile(src.path() / "pack.json", R"({"version": 3, "gameVersion": "7", "layers": {"Ground": 9}})");
  WriteFile(src.path() / "bundles/items/bundle.json", bundle);
  WriteFile(src.path() / "bundles/items/Item.json", item);
  std::string error;
  ASSERT_TRUE(Pack(src.path(), out.path(), error)) << error;
  const fs::path pkg = out.path() / "package";
  // The JSON library reads a list of pairs that begin with a string as an object, so the
  // right-hand side is an object with Ground set to 9.
  EXPECT_EQ(nlohmann::json::parse(ReadFile(pkg / "Resources/Layers.json")), nlohmann::json({{"Ground", 9}}));

  // A shell started on that package knows both names.
  engine::Layers::SetDeclared({});
  engine::Engine engine;
  engine.platform().packageContentPath = pkg.string();
  // The declared layers were emptied just above, so the 9 found next can only come from the
  // package's Layers.json. The package path has to be set before this call.
  engine::Resources::LoadDeclaredLayers();
  EXPECT_EQ(engine::Layers::NameToLayer("Ground"), 9);
  auto b = engine::AssetBundle::LoadFromFile((pkg / "items.assetbundle").string());
  ASSERT_TRUE(b);
  auto tmpl = b->LoadAsset<engine::ObjectTemplate>("Item");
  ASSERT_TRUE(tmpl);
  engine::SceneObject* obj = tmpl->Instantiate();
  // Layer names were turned into numbers on the way from the template to the objects: drop gives
  // the engine's constant and Ground the declared 9.
  EXPECT_EQ(obj->transform()->Find("body")->sceneObject()->layer(), engine::Layers::Drop);
  EXPECT_EQ(obj->transform()->Find("feet")->sceneObject()->layer(), 9);
  b->Unload(true);

  // What a tree cannot declare, or name without declaring.
  struct Case {
    // A raw JSON value pasted after the layers key, so a row can also supply a wrong type, such as
    // an array.
    const char* layers;
    const char* reason;
  } cases[] = {
      {R"({"Sky": 10})", "unknown layer 'Ground'"},
      {R"({"Ground": 9, "UI": 10})", "layer 'UI' is already layer 5"},
      {R"({"Ground": 5})", "number 5 is already the layer 'UI'"},
      {R"({"Ground": 9, "Sky": 9})", "number 9 is already the layer 'Ground'"},
      {R"({"Ground": 32})", "32 is not a layer number (0 to 31)"},
      {R"({"Ground": "nine"})", "a whole number is expected"},
      {R"(["Ground"])", "an object of layer names and numbers is expected"},
  };
  // These packs aim at the folder that already holds the good output, and the item template still
  // names Ground, which is why declaring just Sky fails on that name.
  for (const Case& c : cases) {
    TempDir bad;
    WriteFile(bad.path() / "pack.json",
              std::string(R"({"version": 3, "gameVersion": "7", "layers": )") + c.layers + "}");
    WriteFile(bad.path() / "bundles/items/bundle.json", bundle);
    WriteFile(bad.path() / "bundles/items/Item.json", item);
    EXPECT_FALSE(Pack(bad.path(), out.path(), error)) << c.layers;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.layers << " -> " << error;
  }
  // The package's layer file is the packer's own.
  WriteFile(src.path() / "Resources/Layers.json", "{}");
  // This same tree packed without error at the start of the test, so the added Layers.json is what
  // makes it fail.
  EXPECT_FALSE(Pack(src.path(), out.path(), error));
  EXPECT_NE(error.find("the packer writes this file from pack.json's \"layers\""), std::string::npos) << error;
  // Layer declarations outlive the engine object, so Ground would otherwise still be known to
  // tests that run later in this process.
  engine::Layers::SetDeclared({});
  engine::Resources::Clear();
}

}  // namespace
