// The bundle dependency manifest ("StreamingAssets") over arbitrary JSON: refused with a
// reason, or read so that every bundle's dependencies answer (cycles found, never followed
// round) and what it writes reads back to the same bundles and dependencies.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/content/bundle_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto manifest = engine::AssetBundleManifest::Parse(text, &error);
  if (!manifest) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (const std::string& bundle : manifest->GetAllAssetBundles()) {
    (void)manifest->GetDirectDependencies(bundle);
    (void)manifest->GetAllDependencies(bundle);
    (void)manifest->IsOnCycle(bundle);
  }
  (void)manifest->Cycles();
  (void)manifest->GetAllAssetBundlesWithVariant();
  auto again = engine::AssetBundleManifest::Parse(manifest->ToJson(), &error);
  if (!again || again->GetAllAssetBundles() != manifest->GetAllAssetBundles()) std::abort();
  for (const std::string& bundle : manifest->GetAllAssetBundles())
    if (again->GetAllDependencies(bundle) != manifest->GetAllDependencies(bundle)) std::abort();
  return 0;
}
