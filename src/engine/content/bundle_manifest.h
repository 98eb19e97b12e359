#pragma once
// The bundle manifest: every bundle with its direct and all dependencies, in order, and the
// bundles that have variants. Stored as the asset "AssetBundleManifest" (type "manifest")
// of the manifest bundle, in JSON:
//   { "bundles": [ { "name": "ui_main.assetbundle",
//                    "dependencies": ["tex_common.assetbundle"],
//                    "allDependencies": ["tex_common.assetbundle", "font_main.assetbundle"] } ],
//     "variants": ["ui_logo.hd"] }
// The packer builds it with Build(); the shell reads it with Parse().
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"

namespace engine {

class AssetBundleManifest : public Asset {
 public:
  COVE_TYPE_NAME(AssetBundleManifest)
  static constexpr std::string_view kAssetType = "manifest";  // its type in a bundle index
  // The asset name the manifest is stored under in the manifest bundle.
  static constexpr std::string_view kAssetName = "AssetBundleManifest";

  struct Entry {
    std::string name;
    std::vector<std::string> direct;
    std::vector<std::string> all;
  };

  // Null, with the reason, for JSON of another shape. Bundles whose dependencies lead back
  // to themselves are found here (IsOnCycle, Cycles): a loader must refuse them, since
  // opening or releasing one would follow its dependencies round for ever.
  static std::shared_ptr<AssetBundleManifest> Parse(std::string_view json, std::string* error);
  // From each bundle's direct dependencies (in `order`): all dependencies are the direct
  // ones first, then theirs, depth first, each once. A dependency that is not a bundle of
  // the list, or a cycle, is an error (null, with the reason).
  static std::shared_ptr<AssetBundleManifest> Build(const std::vector<std::string>& order,
                                                    const std::map<std::string, std::vector<std::string>>& direct,
                                                    std::vector<std::string> variants, std::string* error);

  AssetBundleManifest();
  std::string ToJson() const;

  std::vector<std::string> GetAllAssetBundles() const;
  std::vector<std::string> GetAllAssetBundlesWithVariant() const { return variants_; }
  // Empty for a bundle the manifest does not list.
  std::vector<std::string> GetDirectDependencies(std::string_view bundle) const;
  std::vector<std::string> GetAllDependencies(std::string_view bundle) const;
  const std::vector<Entry>& entries() const { return entries_; }
  // The bundle depends on itself through its listed dependencies (direct or all).
  bool IsOnCycle(std::string_view bundle) const { return onCycle_.count(bundle) > 0; }
  // One text per dependency cycle: its bundles in manifest order ("a, b").
  const std::vector<std::string>& Cycles() const { return cycles_; }

 private:
  const Entry* Find(std::string_view bundle) const;
  void FindCycles();
  std::vector<Entry> entries_;
  std::map<std::string, size_t, std::less<>> index_;
  std::vector<std::string> variants_;
  std::set<std::string, std::less<>> onCycle_;
  std::vector<std::string> cycles_;
};

}  // namespace engine
