/*
 * Builds a small set of packed bundles and a dependency manifest in temporary folders, and gives
 * the tests helpers to start the loader, read its counts and step the engine. SetUp fills the
 * package folder and leaves the data folder empty, so a test that wants an updated or broken copy
 * writes it there itself. Put turns assets into a bundle file through BundleBytes, and
 * WriteManifest packs the dependency table the same way. Loader() has to run before Count or
 * IsOpen, because both read the bundle table of the loader it creates.
 */
#pragma once
// A data directory and a package folder with real bundle files and a bundle manifest, an
// engine, and the bundle loader on "GameManager".
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "assets/kv_asset_cache_mgr.h"
#include "assets/kv_assetbundle_load.h"
#include "engine/content/bundle_manifest.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/io/archive.h"
#include "engine/io/files.h"
#include "engine/io/image.h"
#include "support/media.h"
#include "support/test_dirs.h"

namespace assets_test {

using nlohmann::json;

using testing_support::Png;
using testing_support::Wav;

struct Asset {
  std::string name, type, path, bytes;
  json data = json::object();
};

// The path ties the two halves together: the index entry names it and the file list stores the
// bytes under it. An empty list still gives an index with an empty assets array.
inline std::string BundleBytes(const std::vector<Asset>& assets) {
  json index = {{"assets", json::array()}};
  std::vector<std::pair<std::string, std::string>> files;
  for (const Asset& a : assets) {
    index["assets"].push_back({{"name", a.name}, {"type", a.type}, {"path", a.path}, {"data", a.data}});
    files.emplace_back(a.path, a.bytes);
  }
  return testing_support::Bundle(index.dump(), files);
}

class BundleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.platform().dataDirectory = data.str();
    engine_.platform().packageContentPath = package.str();
    gm = engine_.scene().Create("GameManager");
    // Bundles of the package: a -> b -> c, the skill sounds, a dynamic sprite, texts.
    Put("c.assetbundle", {{"c_text", "text", "c.txt", "from c"}});
    Put("b.assetbundle", {{"b_text", "text", "b.txt", "from b"}});
    Put("a.assetbundle", {{"a_text", "text", "a.txt", "from a"}});
    Put("ui_main.assetbundle", {{"MainPanel", "template", "MainPanel.json", R"({"tag":"Panel"})"},
                                {"star", "sprite", "star.png", Png(4, 4)},
                                {"gray", "material", "gray.json", R"({"shader":"UI/Gray"})"},
                                {"click", "audio", "click.wav", Wav()}});
    Put("audio_skill.assetbundle", {{"hit", "audio", "hit.wav", Wav()}, {"slash", "audio", "slash.wav", Wav()}});
    Put("dyn_star_01.assetbundle", {{"star_01", "sprite", "star_01.png", Png(2, 2)}});
    Put("config.assetbundle", {{"config", "text", "config.json", R"({"k":1})"}});
    Put("ui_bad.assetbundle", {{"Broken", "template", "Broken.json", R"({"components":[{"type":"Nowhere"}]})"}});
    // Direct dependencies only: a names b and not c. font_main is listed although SetUp writes no
    // such file, so PutFontBundle needs no new manifest.
    deps = {{"a.assetbundle", {"b.assetbundle"}}, {"b.assetbundle", {"c.assetbundle"}}, {"c.assetbundle", {}},
            {"ui_main.assetbundle", {}},          {"audio_skill.assetbundle", {}},      {"dyn_star_01.assetbundle", {}},
            {"config.assetbundle", {}},           {"ui_bad.assetbundle", {}},           {"font_main.assetbundle", {}}};
    WriteManifest(package.path());
  }
  void TearDown() override {
    // The loader makes itself current when it is created, and engine_ is destroyed after this
    // method, so without this the pointer would outlive its loader.
    KvAssetCacheMgr::SetAssetMgr(nullptr);
    engine::Resources::Clear();
  }

  // Fonts are large to pack: only the tests that need one add this bundle.
  void PutFontBundle() {
    Put("font_main.assetbundle",
        {{"msyh", "font", "msyh.ttc", testing_support::ReadFile("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"),
          json{{"size", 18}}}});
  }
  // A null where means the package folder. A failed assertion leaves this helper, not the calling
  // test, which runs on with the failure recorded.
  void Put(const std::string& name, const std::vector<Asset>& assets, const testing_support::TempDir* where = nullptr) {
    ASSERT_TRUE(engine::WriteFileAtomic(((where ? where : &package)->path() / name).string(), BundleBytes(assets)));
  }
  void WriteManifest(const std::filesystem::path& dir) {
    std::vector<std::string> order;
    for (auto& [n, d] : deps) order.push_back(n);
    std::string error;
    auto m = engine::AssetBundleManifest::Build(order, deps, variants, &error);
    ASSERT_TRUE(m) << error;
    Asset a{"AssetBundleManifest", "manifest", "AssetBundleManifest.json", m->ToJson()};
    ASSERT_TRUE(engine::WriteFileAtomic((dir / "StreamingAssets").string(), BundleBytes({a})));
  }

  // The loader, added like start-up does, with its manifest read.
  KvAssetbundleLoad* Loader(bool initialize = true) {
    if (!loader_) loader_ = gm->AddComponent<KvAssetbundleLoad>();
    if (initialize) loader_->StartRoutine(loader_->Initialize([] {}));
    return loader_;
  }
  int Count(const std::string& name) {
    // find is used because operator[] would add an empty record for a name that is not open and
    // spoil later checks of the table.
    auto it = loader_->m_bundles.find(name);
    return it == loader_->m_bundles.end() ? 0 : it->second->m_bundleRef;
  }
  bool IsOpen(const std::string& name) { return loader_->m_bundles.count(name) > 0; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine_.Step(0.02f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  template <class Pred>
  void StepUntil(Pred done, int maxFrames = 300) {
    // Gives up silently after maxFrames, so callers check the result themselves. A condition that
    // is already met costs no step.
    for (int i = 0; i < maxFrames && !done(); ++i) {
      engine_.Step(0.02f);
      if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  testing_support::TempDir data;
  testing_support::TempDir package;
  std::map<std::string, std::vector<std::string>> deps;
  std::vector<std::string> variants;
  // Declared after the two folders, so it is destroyed before them.
  engine::Engine engine_;
  engine::SceneObject* gm = nullptr;
  KvAssetbundleLoad* loader_ = nullptr;
};

}  // namespace assets_test
