#pragma once
// The loader interface the asset cache talks to: the bundle loader, or the loader that
// runs without bundles. Operations in slot order, then the rest the cache forwards to.
// The interface also holds the current loader, so the loaders and the cache depend on it
// alone and not on each other.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "lua/ref.h"

namespace engine {
class AssetBundle;
class AudioClip;
class Font;
class Material;
class ObjectTemplate;
class Sprite;
}  // namespace engine

class KvILoadAsset {
 public:
  using Action = std::function<void()>;
  using BundleCallback = std::function<void(std::shared_ptr<engine::AssetBundle>)>;
  using AudioCallback = std::function<void(std::shared_ptr<engine::AudioClip>)>;
  using MaterialCallback = std::function<void(std::shared_ptr<engine::Material>)>;
  using SpriteCallback = std::function<void(std::shared_ptr<engine::Sprite>)>;
  using FontCallback = std::function<void(std::shared_ptr<engine::Font>)>;
  using TemplateCallback = std::function<void(std::shared_ptr<engine::ObjectTemplate>)>;
  // Text and bytes: none when the bundle holds no such text asset.
  using TextCallback = std::function<void(std::optional<std::string>)>;
  using BytesCallback = std::function<void(std::optional<std::vector<uint8_t>>)>;

  virtual ~KvILoadAsset() = default;

  virtual engine::Routine Initialize(Action action) = 0;                                                     // 0
  virtual void LoadAudio(std::string abname, std::string assetname, AudioCallback callback) = 0;             // 1
  virtual void LoadMaterial(std::string abname, std::string assetname, MaterialCallback callback) = 0;       // 2
  virtual void LoadSprite(std::string abname, std::string assetname, SpriteCallback callback) = 0;           // 3
  virtual void LoadFont(std::string abname, std::string assetname, FontCallback callback) = 0;               // 4
  virtual void LoadInstance(std::string abName, BundleCallback loaded) = 0;                                  // 5
  virtual void LoadSceneObject(std::string abName, std::string resName, TemplateCallback callback) = 0;      // 6
  virtual void LoadDynSprite(std::string assetname, SpriteCallback callback) = 0;                            // 7
  virtual void LoadJson(std::string name, TextCallback callback) = 0;                                        // 8
  virtual engine::Routine AsynLoadAb(std::string abname, BundleCallback callback) = 0;                       // 9
  virtual void SyncLoadStream(std::string name, BytesCallback callback) = 0;                                 // 10
  virtual void SyncLoadInstance(std::string abName, BundleCallback loaded) = 0;                              // 11
  virtual void SyncLoadSceneObject(std::string abName, std::string resName, TemplateCallback callback) = 0;  // 12
  virtual void New_LoadSceneObject(std::string abName, std::string resName, TemplateCallback callback) = 0;  // 13
  virtual engine::Routine AsynUnloadAsset(std::string abname) = 0;                                           // 14

  // Beyond the slots: the bundle handle, counted unloads and loose files. A loader without
  // bundles does nothing for them.
  virtual void GetAb(std::string abName, BundleCallback ac) = 0;
  virtual void SyncLoadDynSprite(std::string assetname, SpriteCallback callback) = 0;
  virtual void UnloadAsset(std::string abname, bool b) = 0;
  virtual void getFileFromStreamingAssets(std::string path, SpriteCallback callback) = 0;
  virtual void GetOtherWxAvatar(std::string path, int width, int height, lua::Function luaFunction) = 0;
  virtual void LoadByIO(std::string name, SpriteCallback callback) = 0;
  virtual void GetFileContent(std::string path, std::function<void(std::string)> callback) = 0;
  virtual void LoadTexture2D(std::string infile, int width, int height, SpriteCallback callback) = 0;

  // The current loader (the asset cache's AssetMgr); the bundle loader sets itself at
  // creation. None until then.
  static KvILoadAsset* Current() { return current_; }
  static void SetCurrent(KvILoadAsset* loader) { current_ = loader; }

 private:
  static inline KvILoadAsset* current_ = nullptr;
};
