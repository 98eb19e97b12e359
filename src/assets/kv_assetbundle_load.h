#pragma once
// The bundle loader: finds bundle files, reads the bundle manifest, opens bundles with their
// dependencies (now, or over frames), counts their users in records and closes them when the
// count falls to zero; and takes typed assets and loose files for the asset cache.
//
// Registered at start-up as the manager "KvAssetbundleLoad" and reachable through
// ComponentSingleton<KvAssetbundleLoad>::Instance(). At creation it becomes the current
// loader (KvILoadAsset::Current, the asset cache's AssetMgr).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/assetbundle_opt.h"
#include "assets/kv_i_load_asset.h"
#include "engine/content/bundle_manifest.h"
#include "framework/component_singleton.h"
#include "lua/ref.h"

class KvAssetbundleLoad : public Tessel::ComponentSingleton<KvAssetbundleLoad>, public KvILoadAsset {
 public:
  COVE_TYPE_NAME(KvAssetbundleLoad)

  using Record = std::shared_ptr<AssetbundleOpt>;
  using BundleTable = std::map<std::string, Record>;

  std::vector<std::string> m_Variants;
  BundleTable m_bundles;
  BundleTable m_delABList;

  void OnCreate() override;
  void OnDestroy() override;

  const std::shared_ptr<engine::AssetBundleManifest>& manifest() const { return manifest_; }
  // Closes every bundle it counts (what was taken from them stays with its holders) and the
  // manifest, as before Initialize: the game's scripts start again on new content.
  void ForgetBundles();

  // ---- bundles as units ----
  engine::Routine Initialize(Action action) override;
  void SyncLoadAb(std::string abname, BundleCallback callback);
  void GetAb(std::string abName, BundleCallback ac) override;
  engine::Routine New_GetAb(std::string abname, BundleCallback callback);
  engine::Routine AsynLoadAb(std::string abname1, BundleCallback callback) override;
  engine::Routine AsynLoadAb2(std::string abname1, BundleCallback callback);
  void LoadDependencies(const std::string& name);
  std::optional<std::vector<std::string>> LoadDependencies2(const std::string& name);
  void RecusiveRes(std::vector<std::string>& resList, const std::string& abName);
  std::string RemapVariantName(const std::string& assetBundleName) const;
  void UnloadAsset(std::string abname, bool b) override;
  void _UnloadAssetBundle(std::string abname, bool b);
  void UnloadDependencies(const std::string& name, bool b);
  engine::Routine AsynUnloadAsset(std::string abname) override;
  engine::Routine UnLoadRoutine();

  // Where the file of a bundle is (see the location rules); none when it is not found or
  // the name would leave the content folders.
  std::optional<std::string> LocateBundleFile(const std::string& abname) const;
  // The package's streaming-assets folder, without a final "/" (a jar:file:// address on
  // android).
  static std::string StreamingAssetsPath();
  static eAssetType TypeOfName(const std::string& name);

  // ---- typed loads ----
  void LoadAudio(std::string abname, std::string assetname, AudioCallback callback) override;
  void LoadMaterial(std::string abname, std::string assetname, MaterialCallback callback) override;
  void LoadSprite(std::string abname, std::string assetname, SpriteCallback callback) override;
  void LoadFont(std::string abname, std::string assetname, FontCallback callback) override;
  void LoadInstance(std::string abName, BundleCallback loaded) override;
  void LoadInstance2(std::string abName, BundleCallback loaded);
  void SyncLoadInstance(std::string abName, BundleCallback loaded) override;
  void LoadSceneObject(std::string abName, std::string resName, TemplateCallback callback) override;
  void New_LoadSceneObject(std::string abName, std::string resName, TemplateCallback callback) override;
  void SyncLoadSceneObject(std::string abName, std::string resName, TemplateCallback callback) override;
  void LoadDynSprite(std::string assetname, SpriteCallback callback) override;
  void SyncLoadDynSprite(std::string assetname, SpriteCallback callback) override;
  void LoadJson(std::string name, TextCallback callback) override;
  void SyncLoadJson(std::string name, TextCallback callback);
  void SyncLoadStream(std::string name, BytesCallback callback) override;

  // ---- loose files ----
  void getFileFromStreamingAssets(std::string path, SpriteCallback callback) override;
  void GetOtherWxAvatar(std::string path, int width, int height, lua::Function luaFunction) override;
  void LoadByIO(std::string name, SpriteCallback callback) override;
  void GetFileContent(std::string path, std::function<void(std::string)> callback) override;
  void LoadTexture2D(std::string infile, int width, int height, SpriteCallback callback) override;

  engine::Routine ReadData(std::string path, SpriteCallback callback);
  engine::Routine ReadWXSprite(std::string path, lua::Function luaFunction);
  engine::Routine OnReadPackFile(std::string name, SpriteCallback callback);
  engine::Routine IGetFileContent(std::string path, std::function<void(std::string)> callback);
  engine::Routine LoadSprite(std::string infile, SpriteCallback callback);

  // The address OnReadPackFile reads for a "vrn_res/" picture.
  static std::string PackFileAddress(const std::string& name);

 private:
  engine::Routine AsynLoad(std::string abname1, BundleCallback callback, bool logRes);
  std::shared_ptr<engine::AssetBundle> OpenBundleFile(const std::string& path) const;
  // The open record of a name (exact), dropping a record whose bundle was closed elsewhere.
  Record FindOpen(const std::string& name);
  // After a text or byte load: when no one else holds the bundle, close it with its assets
  // and forget its record (its dependencies stay counted), so the next load of the name
  // opens the file again; when others hold it, release only this load's count.
  void ReleaseAfterText(const std::string& name, const std::shared_ptr<engine::AssetBundle>& bundle);
  // The manifest's dependencies of a bundle, variants applied, bundles of cycles left out.
  std::vector<std::string> Dependencies(const std::string& name);
  // True, with an error line, for a bundle on a dependency cycle of the manifest.
  bool RefusedForCycle(const std::string& name) const;
  // How often a load of `name` counts each bundle of its closure so that its release evens
  // it out: the bundle once, each dependency once per dependency path.
  std::map<std::string, int32_t> PathCounts(const std::string& name);
  void TextLoad(const std::string& name, const std::shared_ptr<engine::AssetBundle>& bundle,
                const TextCallback& callback);

  std::shared_ptr<engine::AssetBundleManifest> manifest_;
  std::shared_ptr<engine::AssetBundle> manifestBundle_;
};
