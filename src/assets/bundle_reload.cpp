/*
 * Swaps rebuilt bundles into the running game. Changed files are matched to the open bundles, each
 * match is reopened in place, and the assets it gave up are remembered by address. That table then
 * drives the rest: users in the scene and cached clips are handed the new assets, while pools and
 * panels are dropped or made again. Reopening has to come first, because the replacements are
 * loaded from the reopened bundles.
 */
#include "assets/bundle_reload.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "assets/bundle_names.h"
#include "assets/kv_asset_cache_mgr.h"
#include "assets/object_pool_manager.h"
#include "assets/panel_manager.h"
#include "engine/audio/audio_clip.h"
#include "engine/content/asset_bundle.h"
#include "engine/content/object_template.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "framework/app_facade.h"
#include "framework/manager_name.h"
#include "framework/util.h"

namespace Tessel {

namespace {

// The manifest path of a bundle's file: its source below the data directory or the package.
std::string ManifestPath(const std::string& source) {
  // With the root "/data/", the source "/data/login.assetbundle" gives "login.assetbundle". A
  // source under neither root gives an empty path, which matches nothing, since the names in the
  // changed set end with the extension.
  for (const std::string& root : {Util::DataPath(), Util::AppContentPath()})
    if (!root.empty() && source.size() > root.size() && source.compare(0, root.size(), root) == 0)
      return source.substr(root.size());
  return {};
}

// Where an old asset came from: its bundle, by then reopened, and the name and type to ask it for
// again.
struct Taken {
  std::shared_ptr<engine::AssetBundle> bundle;
  engine::AssetEntry entry;
};

}  // namespace

BundleReload ReloadBundleFiles(const std::vector<std::string>& files) {
  BundleReload report;
  std::set<std::string> changed;
  for (const std::string& f : files)
    if (bundle_names::EndsWith(f, bundle_names::kExt)) changed.insert(f);
  if (changed.empty()) return report;

  // Every open bundle of a changed file, reopened from the update's copy.
  std::map<const engine::Object*, Taken> taken;
  std::set<std::string> reopened;
  for (const auto& bundle : engine::AssetBundle::GetAllLoadedAssetBundles()) {
    const std::string file = ManifestPath(bundle->source());
    if (!changed.count(file)) continue;
    std::string path = Util::DataPath() + file, error;
    std::error_code ec;
    // The data directory's copy wins; the package's file is used when there is none.
    if (!std::filesystem::is_regular_file(path, ec)) path = Util::AppContentPath() + file;
    engine::AssetBundle::TakenAssets old;
    if (!bundle->Reopen(path, old, &error)) {
      engine::Log::Errorf("Reload: bundle {} stays as it was: {}", file, error);
      // Only the first failure is reported, the log has them all. The bundle's assets stay out of
      // the table, so their users keep them.
      if (report.error.empty()) report.error = error;
      continue;
    }
    reopened.insert(file);
    for (auto& [entry, asset] : old) taken[asset.get()] = Taken{bundle, entry};
  }
  report.reopened.assign(reopened.begin(), reopened.end());

  // What held the old assets gets the new ones.
  const engine::AssetReplacement replacement = [&taken](const engine::Object& old) -> std::shared_ptr<engine::Object> {
    auto it = taken.find(&old);
    if (it == taken.end()) return nullptr;
    return it->second.bundle->LoadAsset(it->second.entry.name, it->second.entry.type);
  };
  if (engine::Engine* e = engine::Engine::Current())
    report.replaced = engine::ReplaceAssetsInScene(e->scene(), replacement);
  for (auto& [name, clip] : KvAssetCacheMgr::Instance().Clips)
    report.replaced += engine::ReplaceHeld(clip, replacement);

  AppFacade& facade = AppFacade::Instance();
  if (auto* pools = facade.GetManager<ObjectPoolManager>(ManagerName::ObjectPool))
    report.pools = pools->DropPools([&](const std::string& name, const engine::ObjectTemplate* tmpl) {
      // A pool goes when its name is that of a reopened bundle, "login" counting as
      // "login.assetbundle", or when its template is one of the old assets.
      return reopened.count(bundle_names::Normalised(name)) > 0 || (tmpl && taken.count(tmpl) > 0);
    });
  if (auto* panels = facade.GetManager<PanelManager>(ManagerName::Panel))
    report.panels = panels->RemakePanelsFrom(reopened);
  return report;
}

}  // namespace Tessel
