#pragma once
// Opens bundle files by name for the panel factory and the scripts, straight from disk: no
// counts, no records, no dependencies (the counted loader is KvAssetbundleLoad).
// Registered at start-up as "ResourceManager"; scripts reach it through
// LuaHelper.GetResManager().
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "framework/manager.h"

namespace engine {
class AssetBundle;
}

namespace Tessel {

class ResourceManager : public Manager {
 public:
  COVE_TYPE_NAME(ResourceManager)

  // A bundle closed with its assets when the manager goes; nothing in the shell assigns it.
  std::shared_ptr<engine::AssetBundle> shared;

  // Calls `func` at once when it is given.
  void initialize(const std::function<void()>& func);
  // Opens lower-case(name) + ".assetbundle": the data directory's copy first, else the
  // package's. None, with the reason in the log, when the file is missing or unreadable or
  // the name would leave the content folders. The bundle stays open until it is unloaded
  // (scripts hold it weakly, as every asset); asking again for an open file gives the same
  // bundle rather than a second copy of it.
  std::shared_ptr<engine::AssetBundle> LoadBundle(const std::string& name);
  // Closes the bundles it opened (what was taken from them stays with its holders).
  void CloseBundles();

  void OnDestroy() override;

 private:
  std::map<std::string, std::shared_ptr<engine::AssetBundle>> open_;  // by file path
};

}  // namespace Tessel
