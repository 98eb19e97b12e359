/*
 * Fills the asset cache's loader interface with empty operations, so code that calls through
 * KvILoadAsset runs unchanged when no bundles are in use. A load's callback is dropped as the call
 * returns, so a caller must not wait for it or count on a null result. Only the operations that
 * return a routine are more than empty bodies, because their callers need a routine to run.
 */
#pragma once
// The loader for running without asset bundles: its typed loads do nothing (their
// callbacks never come) and only its initialisation completes, one frame later. Becomes
// the current loader only when something assigns it to KvAssetCacheMgr's AssetMgr.
#include "assets/kv_i_load_asset.h"
#include "framework/component_singleton.h"

// Both bases are needed: the interface is what the cache calls, and the component is what the
// script binding casts the current loader to when it starts routines on it.
class KvLoadResources : public Tessel::ComponentSingleton<KvLoadResources>, public KvILoadAsset {
 public:
  COVE_TYPE_NAME(KvLoadResources)

  void OnDestroy() override;

  engine::Routine Initialize(Action action) override;
  engine::Routine AsynLoadAb(std::string abname, BundleCallback callback) override;
  engine::Routine AsynUnloadAsset(std::string abname) override;
  void LoadAudio(std::string, std::string, AudioCallback) override {}
  void LoadMaterial(std::string, std::string, MaterialCallback) override {}
  void LoadSprite(std::string, std::string, SpriteCallback) override {}
  void LoadFont(std::string, std::string, FontCallback) override {}
  void LoadInstance(std::string, BundleCallback) override {}
  void LoadSceneObject(std::string, std::string, TemplateCallback) override {}
  void LoadDynSprite(std::string, SpriteCallback) override {}
  void LoadJson(std::string, TextCallback) override {}
  // The synchronous loads are empty too, so code after such a call must not assume that its
  // callback has run.
  void SyncLoadStream(std::string, BytesCallback) override {}
  void SyncLoadInstance(std::string, BundleCallback) override {}
  void SyncLoadSceneObject(std::string, std::string, TemplateCallback) override {}
  void New_LoadSceneObject(std::string, std::string, TemplateCallback) override {}
  void GetAb(std::string, BundleCallback) override {}
  void SyncLoadDynSprite(std::string, SpriteCallback) override {}
  void UnloadAsset(std::string, bool) override {}
  void getFileFromStreamingAssets(std::string, SpriteCallback) override {}
  void GetOtherWxAvatar(std::string, int, int, lua::Function) override {}
  void LoadByIO(std::string, SpriteCallback) override {}
  void GetFileContent(std::string, std::function<void(std::string)>) override {}
  void LoadTexture2D(std::string, int, int, SpriteCallback) override {}
};

// Describes only the base and the static Instance to the binder; the loads are not exposed on this
// type.
template <class D>
void Describe(D& d, engine::Of<KvLoadResources>) {
  d.template Base<engine::Component>("Component").template StaticProperty<&KvLoadResources::Instance>("Instance");
}
