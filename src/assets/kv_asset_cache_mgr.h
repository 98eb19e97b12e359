#pragma once
// The scripts' front to the current loader: every request becomes a typed load whose script
// function is called once with the result and then released; native callbacks, where
// given, get the same result. Also the table of the skill sound clips.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/kv_i_load_asset.h"
#include "engine/core/routine.h"
#include "framework/singleton.h"
#include "lua/ref.h"

namespace engine {
class SceneObject;
class Texture2D;
}  // namespace engine

struct LoadParam {
  std::string abName;
  std::string resName;
  lua::Function func;
  KvILoadAsset::TemplateCallback callback;
};

class KvAssetCacheMgr : public Tessel::Singleton<KvAssetCacheMgr> {
 public:
  using TemplateCallback = KvILoadAsset::TemplateCallback;
  using AudioCallback = KvILoadAsset::AudioCallback;
  using MaterialCallback = KvILoadAsset::MaterialCallback;
  using SpriteCallback = KvILoadAsset::SpriteCallback;
  using FontCallback = KvILoadAsset::FontCallback;
  using BundleCallback = KvILoadAsset::BundleCallback;

  // The current loader (the bundle loader stores itself here at creation).
  static KvILoadAsset* AssetMgr() { return KvILoadAsset::Current(); }
  static void SetAssetMgr(KvILoadAsset* loader) { KvILoadAsset::SetCurrent(loader); }
  static inline std::string skillname = "audio_skill.assetbundle";

  std::map<std::string, std::shared_ptr<engine::AudioClip>> Clips;
  std::vector<LoadParam> loadlist;
  bool _mload = false;

  void LoadSceneObject(std::string abName, std::string resName, lua::Function func, TemplateCallback callback = {});
  void New_LoadSceneObject(std::string abName, std::string resName, lua::Function lua, TemplateCallback callback = {});
  void SyncLoadSceneObject(std::string abName, std::string resName, lua::Function lua, TemplateCallback callback = {});
  void _LoadSceneObject(std::string abName, std::string resName, lua::Function func, TemplateCallback callback = {});
  void LoadAudio(std::string abname, std::string assetname, lua::Function func, AudioCallback callback = {});
  void LoadMaterial(std::string abname, std::string assetname, lua::Function func, MaterialCallback callback = {});
  void LoadSprite(std::string abname, std::string assetname, lua::Function func, SpriteCallback callback = {});
  void LoadFont(std::string abname, std::string assetname, lua::Function func, FontCallback callback = {});
  void LoadDynSprite(std::string assetname, lua::Function func, SpriteCallback callback = {});
  void SyncLoadDynSprite(std::string assetname, lua::Function func, SpriteCallback callback = {});

  void SyncLoadSprite(int pIndex, std::string abName, std::string spName, lua::Function func);
  void SyncLoadTexture2D(std::string abName, std::string spName, lua::Function func);
  void SyncLoadSpriteC(std::string abName, std::string spName, SpriteCallback cal);

  void SyncLoadStream(std::string name, KvILoadAsset::BytesCallback callback);
  void SyncLoadInstance(std::string abName, BundleCallback loaded);
  void GetOtherWxAvatar(std::string path, int width, int height, lua::Function luaFunction);
  void LoadByIO(std::string name, SpriteCallback callback);
  void GetFileContent(std::string path, std::function<void(std::string)> callback);
  void LoadTexture2D(std::string infile, int width, int height, SpriteCallback callback);
  void getFileFromStreamingAssets(std::string name, SpriteCallback callback);

  std::shared_ptr<engine::AudioClip> GetClip(const std::string& name) const;
  void PreLoadAudio();
  // Width of `text` in the font of the text component of `obj`, at `size` pixels.
  float GetTextSize(engine::SceneObject* obj, int size, const std::string& text) const;
  static float GetTextSize(engine::Font* font, int size, const std::string& text);

  std::shared_ptr<engine::ObjectTemplate> LoadResource(const std::string& name);
  void Collect();
  static void UnloadAssets(std::string abName);
  static void UnloadAssets2(std::string abName, bool b);
  static engine::Routine LoadAssetBundle(std::string abname, BundleCallback call);

  // "file://" address of the folder the "vrn_res/" pictures are read from.
  static std::string GetRelativePath();

 private:
  void QueueStep();
};
