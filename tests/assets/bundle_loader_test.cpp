// The bundle loader: counting, names, dependencies, the deferred table, file location,
// manifest initialisation, typed loads and loose files.
#include <algorithm>
#include <filesystem>

#include "assets/kv_load_resources.h"
#include "bundle_fixture.h"
#include "engine/audio/audio_clip.h"
#include "engine/content/asset_bundle.h"
#include "engine/content/font.h"
#include "engine/content/material.h"
#include "engine/content/object_template.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/io/md5.h"
#include "engine/io/web_request.h"

using namespace assets_test;
using engine::AssetBundle;
using engine::LogCapture;

namespace {

using BundlePtr = std::shared_ptr<AssetBundle>;

class BundleLoader : public BundleFixture {};

// Pins down the numbers the other tests build on. One load of a adds 1 to a, 1 to b and 2 to c,
// and one unload of a takes the same amounts away, so the table ends empty without b or c being
// unloaded by name.
TEST_F(BundleLoader, SyncChainCountsOncePerPathAndOneUnloadClosesAll) {
  KvAssetbundleLoad* l = Loader();
  ASSERT_TRUE(l->manifest());
  EXPECT_EQ(KvAssetCacheMgr::AssetMgr(), l) << "the loader becomes the current loader at creation";
  BundlePtr got;
  l->SyncLoadAb("a", [&](BundlePtr b) { got = b; });
  ASSERT_TRUE(got) << "called back before returning";
  EXPECT_EQ(Count("a.assetbundle"), 1);
  EXPECT_EQ(Count("b.assetbundle"), 1);
  EXPECT_EQ(Count("c.assetbundle"), 2) << "reached from a and from b";
  // Watches c's bundle without keeping it open. It has to be taken before the unload, which
  // removes the record it is read from.
  engine::Ref<AssetBundle> c(l->m_bundles["c.assetbundle"]->m_bundle.get());
  l->UnloadAsset("a", false);
  EXPECT_TRUE(l->m_bundles.empty());
  EXPECT_FALSE(c) << "closed";

  // GetAb of an open bundle counts its dependencies as the unload releases them, so the
  // unload leaves the first load's bundles open.
  l->SyncLoadAb("a", nullptr);
  int calls = 0;
  // GetAb wants the full file name, extension included. On a bundle that is already open it calls
  // back before returning, so the counter can be checked at once.
  l->GetAb("a.assetbundle", [&](BundlePtr) { ++calls; });
  EXPECT_EQ(calls, 1);
  // Two loads of a are now held, each worth 1, 1 and 2, which gives 2, 2 and 4. The first unload
  // brings them back to 1, 1 and 2, and the second empties the table.
  EXPECT_EQ(Count("a.assetbundle"), 2);
  EXPECT_EQ(Count("b.assetbundle"), 2);
  EXPECT_EQ(Count("c.assetbundle"), 4);
  l->UnloadAsset("a", false);
  EXPECT_EQ(Count("a.assetbundle"), 1);
  EXPECT_EQ(Count("b.assetbundle"), 1);
  EXPECT_EQ(Count("c.assetbundle"), 2);
  l->UnloadAsset("a", false);
  EXPECT_TRUE(l->m_bundles.empty());

  // A second synchronous load of an open bundle counts it and its dependencies again.
  l->SyncLoadAb("b", nullptr);
  l->SyncLoadAb("b", nullptr);
  EXPECT_EQ(Count("b.assetbundle"), 2);
  EXPECT_EQ(Count("c.assetbundle"), 2);
  l->UnloadAsset("b", false);
  EXPECT_EQ(Count("b.assetbundle"), 1) << "count 2 -> 1, still open";
  EXPECT_EQ(Count("c.assetbundle"), 1) << "each dependency released once";
}

// Whatever mix of loads opened them, releasing each load once closes exactly the bundles no
// other load still holds: a load counts what its release releases.
TEST_F(BundleLoader, EveryLoadIsEvenedOutByItsReleaseAlone) {
  KvAssetbundleLoad* l = Loader();
  enum How { Sync, Async, Get };
  struct Case {
    // A Get entry must carry the extension, since GetAb does not append it. Sync and Async entries
    // use the short name.
    std::vector<std::pair<How, std::string>> loads;  // in order; then released in order, and in reverse
  };
  // Traced for the first case: sync b gives b 1 and c 1, then async a makes it a 1, b 2, c 3.
  // Releasing b leaves a 1, b 1, c 2, which is just what a needs. In reverse, releasing a first
  // leaves b 1 and c 1, so b still has its dependency.
  const Case cases[] = {
      {{{Sync, "b"}, {Async, "a"}}},  // c must outlive a's release while b is open
      {{{Async, "a"}, {Sync, "b"}}},
      {{{Async, "b"}, {Async, "a"}}},
      {{{Sync, "a"}, {Async, "a"}}},  // the second finds a open
      {{{Async, "a"}, {Get, "a.assetbundle"}, {Sync, "c"}}},
  };
  for (const Case& order : cases)
    for (bool reverse : {false, true}) {
      // A copy, because the loads may be reversed below and the table of cases is const and used
      // for both directions.
      Case c = order;
      std::string shown = reverse ? "release in reverse:" : "release in order:";
      for (auto& [how, name] : c.loads) shown += (how == Sync ? " sync " : how == Async ? " async " : " get ") + name;
      for (auto& [how, name] : c.loads) {
        bool done = false;
        // A callback that brings a null bundle does not count as done, so the assertion below
        // catches that as well as a callback that never comes.
        auto mark = [&](BundlePtr b) { done = b != nullptr; };
        if (how == Sync) l->SyncLoadAb(name, mark);
        if (how == Get) l->GetAb(name, mark);
        if (how == Async) {
          l->StartRoutine(l->AsynLoadAb(name, mark));
          // The load must finish before the next one starts, otherwise the order written in the
          // case would not be the order in which the counts change.
          StepUntil([&] { return done; });
        }
        ASSERT_TRUE(done) << shown;
      }
      if (reverse) std::reverse(c.loads.begin(), c.loads.end());
      for (size_t i = 0; i < c.loads.size(); ++i) {
        l->UnloadAsset(c.loads[i].second, false);
        // What a later load still holds is open: its bundle and its whole closure.
        for (size_t j = i + 1; j < c.loads.size(); ++j) {
          std::string held = c.loads[j].second;
          // The bundle table and the manifest are keyed by full file name, while UnloadAsset above
          // accepts the short form too.
          if (held.find(".assetbundle") == std::string::npos) held += ".assetbundle";
          EXPECT_TRUE(IsOpen(held)) << shown << ": after releasing load " << i;
          for (const std::string& d : l->manifest()->GetAllDependencies(held))
            EXPECT_TRUE(IsOpen(d)) << shown << ": " << d << " after releasing load " << i;
        }
      }
      EXPECT_TRUE(l->m_bundles.empty()) << shown;
      // The expectation above does not stop the test when it fails, so leftovers are dropped here
      // to keep one bad case from shifting the counts of the next.
      l->m_bundles.clear();
    }
}

// A manifest from the server whose dependencies go round: those bundles are refused, the
// rest loads, and neither loading nor releasing follows the cycle.
TEST_F(BundleLoader, BundlesOnADependencyCycleAreRefusedAndTheRestLoads) {
  Put("x.assetbundle", {{"x_text", "text", "x.txt", "x"}});
  Put("y.assetbundle", {{"y_text", "text", "y.txt", "y"}});
  Put("d.assetbundle", {{"d_text", "text", "d.txt", "d"}});
  // Written by hand as JSON, in place of the one SetUp made, to give x and y each other as
  // dependencies. It must be on disk before Loader() below, which reads the manifest. d reaches
  // the cycle from outside and also needs c, a sound bundle without dependencies.
  json m = {
      {"bundles",
       json::array({
           {{"name", "x.assetbundle"}, {"dependencies", {"y.assetbundle"}}, {"allDependencies", {"y.assetbundle"}}},
           {{"name", "y.assetbundle"}, {"dependencies", {"x.assetbundle"}}, {"allDependencies", {"x.assetbundle"}}},
           {{"name", "d.assetbundle"},
            {"dependencies", {"x.assetbundle", "c.assetbundle"}},
            {"allDependencies", {"x.assetbundle", "y.assetbundle", "c.assetbundle"}}},
           {{"name", "c.assetbundle"}},
       })}};
  Asset a{"AssetBundleManifest", "manifest", "AssetBundleManifest.json", m.dump()};
  ASSERT_TRUE(engine::WriteFileAtomic((package.path() / "StreamingAssets").string(), BundleBytes({a})));
  LogCapture log;
  KvAssetbundleLoad* l = Loader();
  ASSERT_TRUE(l->manifest());
  EXPECT_TRUE(log.Contains("dependency cycle (x.assetbundle, y.assetbundle)"));

  int calls = 0;
  l->SyncLoadAb("x", [&](BundlePtr) { ++calls; });
  l->StartRoutine(l->AsynLoadAb("y", [&](BundlePtr) { ++calls; }));
  // There is no callback to wait for, so a fixed number of steps gives the asynchronous load its
  // chance to call back wrongly.
  Frames(3);
  EXPECT_EQ(calls, 0);
  // One report for the synchronous load of x and one for the asynchronous load of y.
  EXPECT_EQ(log.Count("is on a dependency cycle of the bundle manifest; not loaded"), 2u);
  // The refusal left no record behind, so this unload finds nothing to release and says so.
  l->UnloadAsset("x", false);
  EXPECT_TRUE(log.Contains("no assetbundle:x.assetbundle, can't unload it"));

  // A bundle that depends on the cycle loads without it, synchronously and over frames.
  l->SyncLoadAb("d", [&](BundlePtr) { ++calls; });
  // The first callback of the test: the refused loads of x and y left the counter at 0. The
  // asynchronous load of d further down has to bring it to 2.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(IsOpen("c.assetbundle"));
  EXPECT_FALSE(IsOpen("x.assetbundle"));
  EXPECT_FALSE(IsOpen("y.assetbundle"));
  l->UnloadAsset("d", false);
  EXPECT_TRUE(l->m_bundles.empty());
  l->StartRoutine(l->AsynLoadAb("d", [&](BundlePtr) { ++calls; }));
  StepUntil([&] { return calls == 2; });
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(IsOpen("x.assetbundle"));
  l->UnloadAsset("d", false);
  EXPECT_TRUE(l->m_bundles.empty());
}

TEST_F(BundleLoader, NamesAreNormalisedPerOperation) {
  KvAssetbundleLoad* l = Loader();
  // Added after the manifest was read and not listed in it, so this name has no dependencies that
  // could disturb the counts.
  Put("ui_main2.assetbundle", {{"t", "text", "t.txt", "x"}});
  LogCapture log;
  BundlePtr got;
  l->SyncLoadAb("UI_Main2", [&](BundlePtr b) { got = b; });
  EXPECT_TRUE(got) << "no extension: appended and lower-cased";
  EXPECT_TRUE(IsOpen("ui_main2.assetbundle"));
  // Cleared so that the next check cannot pass on the bundle left over from the first load.
  got.reset();
  // The capitals are kept here, so the load fails only where file names are case-sensitive; the
  // file on disk is all lower case.
  l->SyncLoadAb("UI_Main2.assetbundle", [&](BundlePtr b) { got = b; });
  EXPECT_FALSE(got) << "with the extension the name is used unchanged";
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "不存在AB资源路径：" + package.str() + "/UI_Main2.assetbundle"));

  // GetAb looks the name up exactly as given.
  int calls = 0;
  // The open record is keyed in lower case, so this spelling does not match it: there is no
  // callback and the count stays at 1.
  l->GetAb("UI_MAIN2.assetbundle", [&](BundlePtr) { ++calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Count("ui_main2.assetbundle"), 1);

  // Unload appends the extension but does not lower-case.
  l->UnloadAsset("x", false);
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "no assetbundle:x.assetbundle, can't unload it"));
  // The name becomes UI_MAIN2.assetbundle, which is not a key of the table, so the open bundle
  // keeps its count of 1 until the lower-case unload below.
  l->UnloadAsset("UI_MAIN2", false);
  EXPECT_EQ(Count("ui_main2.assetbundle"), 1) << "nothing changes";
  l->UnloadAsset("ui_main2", false);
  EXPECT_FALSE(IsOpen("ui_main2.assetbundle"));
  // The record carries the prefix type.
  l->SyncLoadAb("dyn_star_01", nullptr);
  // Taken from the dyn_ prefix by the synchronous load. An asynchronous load leaves the type at
  // None, as other tests here check.
  EXPECT_EQ(l->m_bundles["dyn_star_01.assetbundle"]->mAbType, eAssetType::eDynTexture);
  EXPECT_EQ(KvAssetbundleLoad::TypeOfName("tex_arm.assetbundle"), eAssetType::eTexture);
  EXPECT_EQ(KvAssetbundleLoad::TypeOfName("font_main.assetbundle"), eAssetType::eFont);
  EXPECT_EQ(KvAssetbundleLoad::TypeOfName("ui_x.assetbundle"), eAssetType::eOther);
}

TEST_F(BundleLoader, AsyncLoadsOpenTheClosureOverFramesAndCallBackAtOnceWhenOpen) {
  KvAssetbundleLoad* l = Loader();
  LogCapture log;
  BundlePtr got;
  // The capital A also shows that the asynchronous form lower-cases a short name, since the
  // records checked below are under a.assetbundle.
  l->StartRoutine(l->AsynLoadAb("A", [&](BundlePtr b) { got = b; }));
  EXPECT_FALSE(got);
  StepUntil([&] { return got != nullptr; });
  ASSERT_TRUE(got);
  EXPECT_EQ(Count("a.assetbundle"), 1);
  EXPECT_EQ(Count("b.assetbundle"), 1);
  EXPECT_EQ(Count("c.assetbundle"), 2) << "once per dependency path, as the release releases it";
  EXPECT_EQ(l->m_bundles["a.assetbundle"]->mAbType, eAssetType::None);
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "res:c.assetbundle"));

  // Emptied first, so that finding it set right after the next call proves the callback ran inside
  // that call.
  got.reset();
  l->StartRoutine(l->AsynLoadAb("a", [&](BundlePtr b) { got = b; }));
  EXPECT_TRUE(got) << "an open bundle calls back within the starting call";
  EXPECT_EQ(Count("a.assetbundle"), 2) << "and counts as a synchronous load of an open bundle";
  // The first load gave c 2 and the second adds another 2, although nothing new had to be opened.
  EXPECT_EQ(Count("c.assetbundle"), 4);

  // A missing requested bundle never calls back; a second async load of a bundle opened in
  // the meantime keeps one record.
  bool called = false;
  l->StartRoutine(l->AsynLoadAb("nothing_here", [&](BundlePtr) { called = true; }));
  Frames(5);
  EXPECT_FALSE(called);
  BundlePtr x1, x2;
  // Both are started before any frame is stepped, so the second request is made without waiting
  // for the first. Whichever finishes last must join the existing record, leaving one bundle with
  // a count of 2.
  l->StartRoutine(l->AsynLoadAb2("config", [&](BundlePtr b) { x1 = b; }));
  l->StartRoutine(l->AsynLoadAb2("config", [&](BundlePtr b) { x2 = b; }));
  StepUntil([&] { return x1 && x2; });
  ASSERT_TRUE(x1 && x2);
  EXPECT_EQ(x1, x2) << "one record, one bundle";
  EXPECT_EQ(Count("config.assetbundle"), 2);
  EXPECT_FALSE(log.Contains("res:config")) << "the second form does not log the res: lines";
}

TEST_F(BundleLoader, DeferredRecordsReviveAndTheSweepClosesThemAll) {
  KvAssetbundleLoad* l = Loader();
  Put("ui_old.assetbundle", {{"t", "text", "t.txt", "x"}});
  Put("other.assetbundle", {{"t", "text", "t.txt", "x"}});
  // Puts a record straight into the deferred table, bypassing the loader. The count of 3 and the
  // end time of 12.5 are picked to be recognisable: a revival must keep the first and reset the
  // second to 0.
  auto park = [&](const std::string& name) {
    auto rec = std::make_shared<AssetbundleOpt>(name, AssetBundle::LoadFromFile(package / name));
    rec->m_bundleRef = 3;
    rec->m_endTime = 12.5;
    l->m_delABList[name] = rec;
    return rec;
  };
  auto revived = park("ui_old.assetbundle");
  l->SyncLoadAb("ui_old", nullptr);
  EXPECT_TRUE(l->m_delABList.empty());
  // The count is 3 and not 4, so a synchronous load that takes a record back from the deferred
  // table does not add to it.
  EXPECT_EQ(Count("ui_old.assetbundle"), 3) << "revived with its count unchanged";
  EXPECT_EQ(revived->m_endTime, 0);

  auto ui = park("ui_x.assetbundle");
  auto other = park("other.assetbundle");
  // No frame is stepped afterwards, so the sweep has to finish inside this call, even though the
  // parked records still carry a count of 3.
  l->StartRoutine(l->UnLoadRoutine());
  EXPECT_TRUE(l->m_delABList.empty());
  EXPECT_FALSE(ui->IsOpen());
  EXPECT_FALSE(other->IsOpen());
}

TEST_F(BundleLoader, InitializeOnceAndClearErrorsForAMissingOrBrokenManifest) {
  // Created without initialising, so that the test can pass its own callback and capture the log
  // of the first read.
  KvAssetbundleLoad* l = Loader(false);
  int actions = 0;
  LogCapture log;
  l->StartRoutine(l->Initialize([&] { ++actions; }));
  EXPECT_EQ(actions, 1);
  // The data folder's address is logged even though the folder is empty and the manifest then
  // comes from the package.
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "uri:" + data.str() + "/StreamingAssets"));
  auto m = l->manifest();
  l->StartRoutine(l->Initialize([&] { ++actions; }));
  EXPECT_EQ(actions, 1) << "a second Initialize does nothing";
  EXPECT_EQ(l->manifest(), m);

  // The data directory's manifest wins over the package's.
  ASSERT_TRUE(engine::WriteFileAtomic(data / "StreamingAssets", "garbage, not a zip"));
  // A second component is needed because the first has its manifest and would ignore another
  // Initialize.
  auto* other = gm->AddComponent<KvAssetbundleLoad>();
  other->StartRoutine(other->Initialize([&] { ++actions; }));
  // The counter stays at 1: a broken manifest in the data folder is an error, not a reason to fall
  // back to the good one still in the package.
  EXPECT_EQ(actions, 1);
  EXPECT_FALSE(other->manifest());
  EXPECT_TRUE(log.Contains("cannot open the bundle manifest"));
  EXPECT_TRUE(log.Contains(data.str() + "/StreamingAssets"));

  std::filesystem::remove(data.path() / "StreamingAssets");
  // Both copies have to go, since a missing file in the data folder alone would send the loader to
  // the package.
  std::filesystem::remove(package.path() / "StreamingAssets");
  other->StartRoutine(other->Initialize([&] { ++actions; }));
  EXPECT_EQ(actions, 1);
  EXPECT_TRUE(log.Contains(package.str() + "/StreamingAssets"));

  // Without a manifest, dependency steps report and go on without dependencies.
  log.Clear();
  BundlePtr got;
  other->SyncLoadAb("a", [&](BundlePtr b) { got = b; });
  EXPECT_TRUE(got);
  EXPECT_TRUE(log.Contains("KvAssetbundleLoad.Initialize()"));
  // The table belongs to this loader alone. a opened by itself, because without a manifest its
  // need for b is unknown.
  EXPECT_EQ(other->m_bundles.count("b.assetbundle"), 0u);
}

TEST_F(BundleLoader, BundleFilesAreFoundInTheDataDirectoryFirstThenThePackage) {
  KvAssetbundleLoad* l = Loader();
  // The text differs from the package's "from a", so what is read back tells which of the two
  // files was opened.
  Put("a.assetbundle", {{"a_text", "text", "a.txt", "updated a"}}, &data);
  std::optional<std::string> text;
  // A text load closes its bundle again after reading, so the load that follows has to locate and
  // open a.assetbundle afresh.
  l->SyncLoadJson("a", [&](std::optional<std::string>) {});
  l->SyncLoadAb("a", [&](BundlePtr b) { text = b->LoadAsset<engine::TextAsset>("a_text")->text(); });
  EXPECT_EQ(text, "updated a");
  EXPECT_EQ(l->LocateBundleFile("b.assetbundle"), package.str() + "/b.assetbundle");
  EXPECT_EQ(l->LocateBundleFile("none.assetbundle"), std::nullopt);
  LogCapture log;
  // A name that climbs out of the content folders gives the same empty result as a missing file;
  // the log line is what tells them apart.
  EXPECT_EQ(l->LocateBundleFile("../../etc/passwd"), std::nullopt);
  EXPECT_TRUE(log.Contains("refused"));
}

// A broken copy in the data directory that the stored files.txt says is the package's own
// is mended from the package, opened now or over frames, and said so in the log.
TEST_F(BundleLoader, ABrokenDataCopyIsMendedFromThePackage) {
  // Each line holds the name, the md5, the size and the name again, parted by bars. The md5 and
  // size are taken from the package's files, which is what marks the package's copy as the right
  // one for the data folder.
  std::string lines;
  for (const char* name : {"a.assetbundle", "b.assetbundle", "c.assetbundle"}) {
    const std::string file = package / name;
    lines += std::string(name) + "|" + engine::Md5File(file) + "|" + std::to_string(std::filesystem::file_size(file)) +
             "|" + name + "\n";
  }
  ASSERT_TRUE(engine::WriteFileAtomic(data / "files.txt", lines));
  ASSERT_TRUE(engine::WriteFileAtomic(data / "a.assetbundle", "not a zip"));
  // A second kind of damage: a holds plain text, while c is the start of a real bundle cut off
  // after 40 bytes. c is reached only as a dependency, so mending has to work there as well.
  ASSERT_TRUE(engine::WriteFileAtomic(data / "c.assetbundle",
                                      BundleBytes({{"c_text", "text", "c.txt", "from c"}}).substr(0, 40)));
  KvAssetbundleLoad* l = Loader();
  LogCapture log;
  std::optional<std::string> sync, async;
  l->SyncLoadAb("a", [&](BundlePtr b) { sync = b->LoadAsset<engine::TextAsset>("a_text")->text(); });
  EXPECT_EQ(sync, "from a");
  // Closes b and c along with a. Otherwise the next load would find b open and never look at the
  // broken file written below.
  l->UnloadAsset("a", false);
  ASSERT_TRUE(engine::WriteFileAtomic(data / "b.assetbundle", "not a zip either"));
  l->StartRoutine(l->AsynLoadAb("b", [&](BundlePtr b) { async = b->LoadAsset<engine::TextAsset>("b_text")->text(); }));
  StepUntil([&] { return async.has_value(); });
  EXPECT_EQ(async, "from b");
  for (const char* name : {"a.assetbundle", "b.assetbundle", "c.assetbundle"}) {
    EXPECT_EQ(testing_support::ReadFile(data / name), testing_support::ReadFile(package / name)) << name;
    // One report per file, three in all: the synchronous load mends a and c, the asynchronous one
    // mends b. c is opened again for b but not reported twice, because its file on disk was
    // replaced the first time.
    EXPECT_EQ(log.Count(data / name + " does not open and its md5 "), 1u) << name;
  }
  EXPECT_EQ(log.Count("replaced with the package's copy"), 3u);
}

TEST_F(BundleLoader, OnAndroidTheBundleComesOutOfThePackageWithoutAnExistenceTest) {
  // The simulated phone package: a zip whose content sits below "assets/".
  engine::ArchiveWriter apk;
  apk.Add("assets/StreamingAssets", testing_support::ReadFile(package / "StreamingAssets"));
  apk.Add("assets/c.assetbundle", testing_support::ReadFile(package / "c.assetbundle"));
  std::string apkPath = package / "game.apk";
  ASSERT_TRUE(apk.WriteFile(apkPath));
  // The platform and the package path must be set before Loader() below, because that call already
  // reads the manifest out of the archive.
  engine_.platform().name = "android";
  engine_.platform().applicationDataPath = apkPath;
  LogCapture log;
  KvAssetbundleLoad* l = Loader();
  ASSERT_TRUE(l->manifest()) << "the manifest is read out of the package";
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "real uri:jar:file://" + apkPath + "!/assets/StreamingAssets"));
  // The archive holds no x.assetbundle, yet an address comes back. On this platform a missing
  // bundle shows up when it is opened, as the load of x below does with its error.
  EXPECT_EQ(l->LocateBundleFile("x.assetbundle"), "jar:file://" + apkPath + "!/assets/x.assetbundle");
  BundlePtr got;
  l->SyncLoadAb("c", [&](BundlePtr b) { got = b; });
  ASSERT_TRUE(got);
  EXPECT_EQ(got->LoadAsset<engine::TextAsset>("c_text")->text(), "from c");
  l->SyncLoadAb("x", [&](BundlePtr b) { got = b; });
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "AB:x.assetbundle 加载失败"));
}

TEST_F(BundleLoader, BadBundleFilesReportTheFileAndNeverCallBack) {
  KvAssetbundleLoad* l = Loader();
  std::string good = BundleBytes({{"t", "text", "t.txt", "x"}});
  // A zip keeps its directory at the end of the file, so losing the last 30 bytes makes the whole
  // archive unreadable although most of the data is there.
  ASSERT_TRUE(engine::WriteFileAtomic(package / "cut.assetbundle", good.substr(0, good.size() - 30)));
  ASSERT_TRUE(engine::WriteFileAtomic(package / "plain.assetbundle", "hello"));
  engine::ArchiveWriter w;
  // This one is a valid archive whose index is valid JSON of the wrong shape: assets is a number
  // where a list is expected.
  w.Add("index.json", "{\"assets\": 7}");
  ASSERT_TRUE(w.WriteFile(package / "index.assetbundle"));
  for (const char* name : {"cut", "plain", "index"}) {
    // A fresh capture for each name, so that a message about one file cannot satisfy the check for
    // another.
    LogCapture log;
    bool called = false;
    l->SyncLoadAb(name, [&](BundlePtr) { called = true; });
    EXPECT_FALSE(called) << name;
    EXPECT_TRUE(log.Contains(package.str() + "/" + name + ".assetbundle")) << name;
    EXPECT_TRUE(log.Has(engine::LogLevel::Error, std::string("AB:") + name + ".assetbundle 加载失败"));
    called = false;
    l->StartRoutine(l->AsynLoadAb(name, [&](BundlePtr) { called = true; }));
    Frames(5);
    EXPECT_FALSE(called) << name;
  }
  // A template naming an unknown component type: reported with the file, no callback.
  LogCapture log;
  bool called = false;
  // The bundle itself opens without trouble here; the failure comes when the template inside it is
  // read.
  l->SyncLoadSceneObject("ui_bad", "Broken", [&](std::shared_ptr<engine::ObjectTemplate>) { called = true; });
  EXPECT_FALSE(called);
  EXPECT_TRUE(log.Contains("ui_bad.assetbundle"));
  EXPECT_TRUE(log.Contains("unknown component type 'Nowhere'"));
}

TEST_F(BundleLoader, TypedLoadsTakeTheirAssetAndTextLoadsCloseTheirBundle) {
  KvAssetbundleLoad* l = Loader();
  std::shared_ptr<engine::ObjectTemplate> panel;
  l->SyncLoadSceneObject("ui_main", "MainPanel", [&](auto t) { panel = t; });
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->Instantiate()->tag(), "Panel");
  EXPECT_EQ(Count("ui_main.assetbundle"), 1);

  // The bundle is open: the sprite comes within the call, and the load counts the bundle
  // once (its release will release it once).
  std::shared_ptr<engine::Sprite> star;
  // A separate flag, because a null sprite is also a valid answer and the pointer alone could not
  // tell it from a callback that never ran.
  bool called = false;
  l->LoadSprite("ui_main", "star", [&](auto s) {
    star = s;
    called = true;
  });
  EXPECT_TRUE(called);
  ASSERT_TRUE(star);
  EXPECT_EQ(Count("ui_main.assetbundle"), 2);
  called = false;
  l->LoadSprite("ui_main", "no_such_sprite", [&](auto s) {
    called = true;
    EXPECT_FALSE(s);
  });
  EXPECT_TRUE(called) << "a missing asset calls back with none";

  PutFontBundle();
  std::shared_ptr<engine::Font> f1, f2;
  l->LoadFont("font_main", "msyh", [&](auto f) { f1 = f; });
  // The first font load has to open the bundle over frames. The second finds it open and needs no
  // stepping.
  StepUntil([&] { return f1 != nullptr; });
  l->LoadFont("font_main", "msyh", [&](auto f) { f2 = f; });
  ASSERT_TRUE(f1 && f2);
  EXPECT_NE(f1, f2) << "every font load is a fresh copy";
  EXPECT_NE(f1, l->m_bundles["font_main.assetbundle"]->Load<engine::Font>("msyh"));
  EXPECT_EQ(l->m_bundles["font_main.assetbundle"]->mAbType, eAssetType::None) << "opened asynchronously";
  std::shared_ptr<engine::Material> mat;
  l->LoadMaterial("ui_main", "gray", [&](auto m) { mat = m; });
  ASSERT_TRUE(mat);
  EXPECT_EQ(mat->shader(), "UI/Gray");
  std::shared_ptr<engine::AudioClip> clip;
  l->LoadAudio("ui_main", "click", [&](auto c) { clip = c; });
  ASSERT_TRUE(clip);
  // Traced: the panel makes 1, star 2, the missing sprite 3, the material 4 and the audio clip 5.
  // The failed lookup counts too, because the count belongs to the bundle and not to the asset.
  EXPECT_EQ(Count("ui_main.assetbundle"), 5) << "every load counts it once; audio through the synchronous step";

  std::shared_ptr<engine::Sprite> dyn;
  // The name is that of the sprite alone; the loader puts dyn_ before it to find the bundle
  // dyn_star_01.assetbundle.
  l->LoadDynSprite("star_01", [&](auto s) { dyn = s; });
  StepUntil([&] { return dyn != nullptr; });
  ASSERT_TRUE(dyn);
  EXPECT_EQ(dyn->GetName(), "star_01");
  EXPECT_TRUE(IsOpen("dyn_star_01.assetbundle"));

  // Texts and bytes: read, close the bundle, call back; the next load opens it again.
  std::optional<std::vector<uint8_t>> bytes;
  l->SyncLoadStream("config", [&](auto b) { bytes = b; });
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), R"({"k":1})");
  EXPECT_FALSE(IsOpen("config.assetbundle")) << "closed, and no record left behind";
  std::optional<std::string> text;
  l->SyncLoadJson("config", [&](auto t) { text = t; });
  EXPECT_EQ(text, R"({"k":1})") << "a later load gets a working bundle";
  text.reset();
  l->LoadJson("config", [&](auto t) { text = t; });
  StepUntil([&] { return text.has_value(); });
  EXPECT_EQ(text, R"({"k":1})");
  bool none = false;
  // The bundle opens but holds only a_text, so the callback does come, with no value. This differs
  // from a bundle that cannot be opened, which never calls back.
  l->SyncLoadJson("a", [&](auto t) { none = !t.has_value(); });
  EXPECT_TRUE(none) << "no text asset named 'a' in a.assetbundle";
  EXPECT_EQ(Count("b.assetbundle"), 1) << "the dependencies counted by the bundle step stay counted";
}

TEST_F(BundleLoader, TextLoadsOfABundleOthersHoldLeaveItAndItsAssetsAlone) {
  KvAssetbundleLoad* l = Loader();
  Put("shared.assetbundle", {{"shared", "text", "shared.json", "[1]"}, {"pic", "sprite", "pic.png", Png(2, 2)}});
  std::shared_ptr<engine::Sprite> pic;
  l->SyncLoadAb("shared", [&](BundlePtr b) { pic = b->LoadAsset<engine::Sprite>("pic"); });
  ASSERT_TRUE(pic);
  // pic owns the sprite for the whole test, so this reference can turn false only if closing the
  // bundle destroys the assets taken from it.
  engine::Ref<engine::Sprite> held(pic.get());
  // The second round would show a count that drifts: three text loads a round must add and give
  // back the same number, leaving the 1 of the first load.
  for (int round = 0; round < 2; ++round) {
    std::optional<std::vector<uint8_t>> bytes;
    std::optional<std::string> text;
    l->SyncLoadStream("shared", [&](auto b) { bytes = b; });
    l->SyncLoadJson("shared", [&](auto t) { text = t; });
    l->LoadJson("shared", [&](auto t) { text = t; });
    ASSERT_TRUE(bytes);
    EXPECT_EQ(text, "[1]");
    EXPECT_TRUE(held) << "the sprite another load took is not destroyed";
    EXPECT_EQ(Count("shared.assetbundle"), 1) << "each text load gave back its own count";
  }
  // Passing false closes the bundle but leaves the assets already taken from it alive, which the
  // last check relies on.
  l->UnloadAsset("shared", false);
  EXPECT_FALSE(IsOpen("shared.assetbundle"));
  EXPECT_TRUE(held) << "closed without its assets";
}

TEST_F(BundleLoader, LooseFilesFromThePackageAndTheDisk) {
  KvAssetbundleLoad* l = Loader();
  ASSERT_TRUE(engine::WriteFileAtomic(package / "vrn_res/bg.png", Png(6, 3)));
  std::string address = KvAssetbundleLoad::PackFileAddress("bg.png");
  EXPECT_EQ(address, "file://" + package.str() + "/vrn_res/bg.png");
  EXPECT_EQ(address.rfind("file://"), 0u) << "prefixed exactly once";

  bool called = false;
  std::shared_ptr<engine::Sprite> bg;
  l->LoadByIO("bg.png", [&](auto s) {
    bg = s;
    called = true;
  });
  StepUntil([&] { return called; });
  ASSERT_TRUE(bg);
  // The test picture is 6 by 3, so the sprite covers exactly that area, with its pivot in the
  // corner.
  EXPECT_EQ(bg->rect(), engine::Rect(0, 0, 6, 3)) << "the picture's size replaces the texture's";
  EXPECT_EQ(bg->normalizedPivot(), glm::vec2(0, 0));

  called = false;
  bg.reset();
  l->LoadByIO("missing.png", [&](auto s) {
    bg = s;
    called = true;
  });
  StepUntil([&] { return called; });
  EXPECT_TRUE(called);
  EXPECT_FALSE(bg) << "a missing picture calls back with none";

  std::optional<std::string> content;
  l->GetFileContent(data / "nothing.txt", [&](std::string c) { content = c; });
  EXPECT_EQ(content, "") << "called back with empty text before the call returns";
  ASSERT_TRUE(engine::WriteFileAtomic(data / "note.txt", "hello 你好"));
  l->GetFileContent(data / "note.txt", [&](std::string c) { content = c; });
  EXPECT_EQ(content, "hello 你好");
  LogCapture log;
  // content still holds the note read just before, so finding it empty proves that the refused
  // read called back too.
  l->GetFileContent("/etc/hostname", [&](std::string c) { content = c; });
  EXPECT_EQ(content, "") << "files outside the content folders are refused";
  EXPECT_TRUE(log.Contains("refused"));

  std::shared_ptr<engine::Sprite> avatar;
  called = false;
  // The sizes passed are 64 by 64, but the texture keeps the picture's own width of 6. The pivot
  // is the centre here, unlike the corner that LoadByIO uses.
  l->LoadTexture2D(engine::FileUrl(package.path() / "vrn_res/bg.png"), 64, 64, [&](auto s) {
    avatar = s;
    called = true;
  });
  StepUntil([&] { return called; });
  ASSERT_TRUE(avatar);
  EXPECT_EQ(avatar->texture()->width(), 6);
  EXPECT_EQ(avatar->normalizedPivot(), glm::vec2(0.5f, 0.5f));
}

TEST_F(BundleLoader, WithoutBundlesOnlyInitializeCompletesOneFrameLater) {
  auto* r = gm->AddComponent<KvLoadResources>();
  // This loader is made current by hand; the cache calls further down go to whichever loader is
  // set here.
  KvAssetCacheMgr::SetAssetMgr(r);
  int actions = 0;
  r->StartRoutine(r->Initialize([&] { ++actions; }));
  EXPECT_EQ(actions, 0);
  engine_.Step(0.02f);
  EXPECT_EQ(actions, 1);
  // Unlike the bundle loader, which ignores a second Initialize, this one runs the callback again,
  // one step after each call.
  r->StartRoutine(r->Initialize([&] { ++actions; }));
  engine_.Step(0.02f);
  EXPECT_EQ(actions, 2) << "invoked on every call";

  bool called = false;
  auto& cache = KvAssetCacheMgr::Instance();
  // These calls go through the cache to a loader that has no bundles. They have to return quietly
  // and leave their callbacks unused, which the few steps below confirm.
  cache.LoadSprite("ui_main", "star", {}, [&](auto) { called = true; });
  cache.LoadSceneObject("ui_main", "MainPanel", {}, [&](auto) { called = true; });
  cache.LoadAudio("audio_skill", "hit", {}, [&](auto) { called = true; });
  cache.LoadFont("font_main", "msyh", {}, [&](auto) { called = true; });
  Frames(3);
  EXPECT_FALSE(called);
}

// The cache reaches every loader through the loader interface: one that is not the bundle
// loader gets the bundle-handle loads, the unloads and the loose-file reads too.
class ForwardingLoader : public KvLoadResources {
 public:
  COVE_TYPE_NAME(ForwardingLoader)
  KvAssetbundleLoad* bundles = nullptr;
  // Filled in call order and compared as a whole at the end. Each override notes its call and
  // passes it on to bundles, which must therefore be set before the first load.
  std::vector<std::string> calls;
  void GetAb(std::string abName, BundleCallback ac) override {
    calls.push_back("GetAb " + abName);
    bundles->GetAb(abName, std::move(ac));
  }
  void SyncLoadDynSprite(std::string name, SpriteCallback cb) override {
    calls.push_back("SyncLoadDynSprite " + name);
    bundles->SyncLoadDynSprite(name, std::move(cb));
  }
  void UnloadAsset(std::string abname, bool b) override {
    calls.push_back("UnloadAsset " + abname);
    bundles->UnloadAsset(abname, b);
  }
  void GetFileContent(std::string path, std::function<void(std::string)> cb) override {
    // The path is left out because the temporary folder differs from run to run and the list is
    // compared with fixed text.
    calls.push_back("GetFileContent");
    bundles->GetFileContent(path, std::move(cb));
  }
};

TEST_F(BundleLoader, TheCacheNeedsNothingButTheLoaderInterface) {
  KvAssetbundleLoad* l = Loader();
  auto* f = gm->AddComponent<ForwardingLoader>();
  f->bundles = l;
  // Must come after Loader(), since creating the bundle loader makes that one current, and the
  // cache would then bypass the recording.
  KvAssetCacheMgr::SetAssetMgr(f);
  auto& cache = KvAssetCacheMgr::Instance();
  std::shared_ptr<engine::Sprite> star, dyn;
  cache.SyncLoadSpriteC("ui_main", "star", [&](auto s) { star = s; });
  // The cache lower-cases the name before it reaches the loader, which is why the recorded call
  // reads star_01.
  cache.SyncLoadDynSprite("STAR_01", {}, [&](auto s) { dyn = s; });
  cache.PreLoadAudio();
  // A starting value that is neither the file's text nor the empty text of a refused read, so a
  // callback that never ran would show.
  std::string text = "unset";
  testing_support::WriteFile(data.path() / "note.txt", "hello");
  cache.GetFileContent((data.path() / "note.txt").string(), [&](std::string t) { text = t; });
  KvAssetCacheMgr::UnloadAssets("ui_main");
  EXPECT_TRUE(star);
  EXPECT_TRUE(dyn);
  EXPECT_EQ(cache.GetClip("hit") != nullptr, true);
  EXPECT_EQ(text, "hello");
  // The full list is compared, so an extra or reordered call fails as well. It also shows that the
  // cache appends the extension for GetAb but hands UnloadAsset the short name.
  EXPECT_EQ(f->calls,
            (std::vector<std::string>{"GetAb ui_main.assetbundle", "SyncLoadDynSprite star_01",
                                      "GetAb audio_skill.assetbundle", "GetFileContent", "UnloadAsset ui_main"}));
  // The sprite load counted ui_main once, so the single unload is enough to close it.
  EXPECT_FALSE(IsOpen("ui_main.assetbundle"));
}

}  // namespace
