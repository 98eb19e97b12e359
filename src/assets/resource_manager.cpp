#include "assets/resource_manager.h"

#include "assets/bundle_files.h"
#include "assets/bundle_names.h"
#include "engine/content/asset_bundle.h"
#include "engine/core/ascii.h"
#include "engine/core/log.h"
#include "framework/util.h"

namespace Tessel {

void ResourceManager::initialize(const std::function<void()>& func) {
  if (func) func();
}

std::shared_ptr<engine::AssetBundle> ResourceManager::LoadBundle(const std::string& name) {
  const std::string file = engine::AsciiLower(name) + std::string(bundle_names::kExt);
  if (!bundle_files::SafeRelative(file)) {
    engine::Log::Errorf("ResourceManager.LoadBundle: refused the bundle name '{}' (it would leave the content folders)",
                        name);
    return nullptr;
  }
  // A bundle the update fetched overrides the one the package shipped with, as everywhere
  // else in the shell; panels that never changed are read from the package.
  std::string path = Util::DataPath() + file;
  if (!bundle_files::FileExists(path)) path = Util::AppContentPath() + file;
  if (!bundle_files::FileExists(path)) {
    engine::Log::Warningf("ResourceManager.LoadBundle: no bundle file {} in the data directory or the package", file);
    return nullptr;
  }
  if (auto it = open_.find(path); it != open_.end()) {
    if (it->second->isLoaded()) return it->second;
    open_.erase(it);  // unloaded meanwhile: open the file again
  }
  // A bundle opened from the package and reopened from the update's copy (a reload while
  // the game runs) reads this file already.
  for (const auto& [was, bundle] : open_)
    if (bundle->isLoaded() && bundle->source() == path) return bundle;
  std::string error;
  auto bundle = bundle_files::OpenBundle(path, &error);
  if (!bundle) {
    engine::Log::Errorf("ResourceManager.LoadBundle: {}: {}", path, error);
    return nullptr;
  }
  open_[path] = bundle;
  return bundle;
}

void ResourceManager::CloseBundles() {
  for (auto& [path, bundle] : open_)
    if (bundle->isLoaded()) bundle->Unload(false);
  open_.clear();
}

void ResourceManager::OnDestroy() {
  if (shared) shared->Unload(true);
  engine::Log::Info("~ResourceManager was destroy!");
}

}  // namespace Tessel
