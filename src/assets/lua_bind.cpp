// Assets for the scripts: the asset cache, the bundle loaders, the object pools, the
// resource and panel managers and the pooled copies' timed return. Script callbacks are
// one-shot (called once with the result, nil for none, then released) unless they are the
// second, native callback of an operation, which the operation keeps. The engine's asset
// types are bound by the binding layer (lua/engine_content_bind.cpp, engine_audio_bind.cpp).
#include <map>
#include <memory>
#include <string>

#include "assets/delay_destroy.h"
#include "assets/kv_asset_cache_mgr.h"
#include "assets/kv_assetbundle_load.h"
#include "assets/kv_load_resources.h"
#include "assets/object_pool_manager.h"
#include "assets/panel_manager.h"
#include "assets/resource_manager.h"
#include "engine/audio/audio_clip.h"
#include "engine/content/asset_bundle.h"
#include "engine/content/font.h"
#include "engine/content/material.h"
#include "engine/content/object_template.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/core/scene_object.h"
#include "lua/binder.h"

namespace lua::bind {

namespace {

using Cache = KvAssetCacheMgr;

// The cache is a process-wide object the scripts reach by pointer.
Cache* Instance() { return &Cache::Instance(); }

// The current loader as the component it is (nil when none is set).
engine::Component* GetAssetMgr() { return dynamic_cast<engine::Component*>(Cache::AssetMgr()); }
// Casts sideways, from the component to the loader interface. A component that does not implement
// KvILoadAsset yields null, so assigning one unsets the current loader without an error, just as a
// null component does.
void SetAssetMgr(engine::Component* c) { Cache::SetAssetMgr(dynamic_cast<KvILoadAsset*>(c)); }

// Loads whose only callback is the script's: called once.
void LoadByIO(Cache& c, std::string name, Function f) {
  c.LoadByIO(name, CallOnce<std::shared_ptr<engine::Sprite>>(std::move(f)));
}
void LoadTexture2D(Cache& c, std::string in, int w, int h, Function f) {
  c.LoadTexture2D(in, w, h, CallOnce<std::shared_ptr<engine::Sprite>>(std::move(f)));
}
void FromStreamingAssets(Cache& c, std::string name, Function f) {
  c.getFileFromStreamingAssets(name, CallOnce<std::shared_ptr<engine::Sprite>>(std::move(f)));
}
void GetFileContent(Cache& c, std::string path, Function f) {
  c.GetFileContent(path, CallOnce<std::string>(std::move(f)));
}
// Once, with the bytes as a string (no argument when there are none).
void SyncLoadStream(Cache& c, std::string name, Function f) {
  auto held = std::make_shared<Function>(std::move(f));
  c.SyncLoadStream(name, [held](std::optional<std::vector<uint8_t>> bytes) {
    Function fn = std::move(*held);
    held->Reset();
    if (!fn) return;
    if (bytes)
      fn.Call(std::string(bytes->begin(), bytes->end()));  // byte arrays travel as strings
    else
      fn.Call();
  });
}
// The routine runs on the current loader's component; the script function gets the bundle
// once.
void LoadAssetBundle(std::string ab, Function f) {
  engine::Component* loader = GetAssetMgr();
  if (!loader) return;
  loader->StartRoutine(Cache::LoadAssetBundle(ab, CallOnce<std::shared_ptr<engine::AssetBundle>>(std::move(f))));
}

using Tessel::ObjectPoolManager;
using Tessel::SceneObjectPool;
using Pools = ObjectPoolManager;

// m_SceneObjectPools as a fresh table, pool name -> pool.
std::map<std::string, SceneObjectPool*> PoolTable(ObjectPoolManager& m) {
  std::map<std::string, SceneObjectPool*> out;
  for (auto& [name, pool] : m.m_SceneObjectPools) out[name] = pool.get();
  return out;
}
// Top first, as the stack is read.
std::vector<engine::Ref<engine::SceneObject>> Available(SceneObjectPool& p) {
  return {p.availableObjStack.rbegin(), p.availableObjStack.rend()};
}

void BindPools(State& s) {
  Class<SceneObjectPool>(s, "Tessel.SceneObjectPool")
      .Base<engine::Object>("Object")
      .Method<&SceneObjectPool::NextAvailableObject>("NextAvailableObject")
      .Method<&SceneObjectPool::NextAvailableObject2>("NextAvailableObject2")
      .Method<&SceneObjectPool::ReturnObjectToPool>("ReturnObjectToPool")
      .Method<&SceneObjectPool::Release>("Release")
      .Property<&Available>("availableObjStack")
      .ReadOnlyField<&SceneObjectPool::poolName>("poolName")
      .ReadOnlyField<&SceneObjectPool::poolSize>("poolSize")
      .ReadOnlyField<&SceneObjectPool::maxSize>("maxSize");
  // Pools of other kinds share some of these names (C++ templates): picked by their types.
  Class<ObjectPoolManager>(s, "Tessel.ObjectPoolManager")
      .Base<Tessel::Base>("Tessel.Base")
      .Method<
          engine::Pick<SceneObjectPool*(const std::string&, int32_t, int32_t, std::shared_ptr<engine::ObjectTemplate>),
                       Pools>(&Pools::CreatePool)>("CreatePool")
      .Method<&Pools::CreatePool2>("CreatePool2")
      .Method<engine::Pick<SceneObjectPool*(const std::string&) const, Pools>(&Pools::GetPool)>("GetPool")
      .Method<&Pools::isExist>("isExist")
      .Method<&Pools::Cnt>("Cnt")
      .Method<engine::Pick<engine::SceneObject*(const std::string&), Pools>(&Pools::Get)>("Get")
      .Method<engine::Pick<void(const std::string&, engine::SceneObject*), Pools>(&Pools::Release)>("Release")
      .Method<&Pools::RemovePool>("RemovePool")
      .Method<&Pools::LuaGetPool>("LuaGetPool")
      .Method<&Pools::LuaGetPool2>("LuaGetPool2")
      .Method<&Pools::ReleaseFonts>("ReleaseFonts")
      .Method<&Pools::UnLoadGo>("UnLoadGo")
      .Property<&Pools::PoolRootObject>("PoolRootObject")
      .Property<&PoolTable>("m_SceneObjectPools")
      .StaticProperty<&Pools::releaseList>("releaseList");
}

void BindCache(State& s) {
  Class<LoadParam>(s, "LoadParam")
      .Field<&LoadParam::abName>("abName")
      .Field<&LoadParam::resName>("resName")
      .Field<&LoadParam::func>("func");
  Class<Cache>(s, "KvAssetCacheMgr")
      .StaticProperty<&Instance>("Instance")
      .StaticProperty<&GetAssetMgr, &SetAssetMgr>("AssetMgr")
      .StaticField<&Cache::skillname>("skillname")
      .Static<&Cache::UnloadAssets>("UnloadAssets")
      .Static<&Cache::UnloadAssets2>("UnloadAssets2")
      .Static<&LoadAssetBundle>("LoadAssetBundle")
      .Field<&Cache::_mload>("_mload")
      .Property<&Cache::Clips>("Clips")
      // Read only: each completed load starts the next entry within the same call when its
      // bundle is open, so a list a script could fill without bound would nest as deep as it is long.
      .Property<&Cache::loadlist>("loadlist")
      // The second function of these is the native callback, kept by the operation.
      .Method<&Cache::LoadSceneObject>("LoadSceneObject")
      .Method<&Cache::New_LoadSceneObject>("New_LoadSceneObject")
      .Method<&Cache::SyncLoadSceneObject>("SyncLoadSceneObject")
      .Method<&Cache::_LoadSceneObject>("_LoadSceneObject")
      .Method<&Cache::LoadAudio>("LoadAudio")
      .Method<&Cache::LoadMaterial>("LoadMaterial")
      .Method<&Cache::LoadSprite>("LoadSprite")
      .Method<&Cache::LoadFont>("LoadFont")
      .Method<&Cache::LoadDynSprite>("LoadDynSprite")
      .Method<&Cache::SyncLoadDynSprite>("SyncLoadDynSprite")
      .Method<&Cache::SyncLoadSprite>("SyncLoadSprite")
      .Method<&Cache::SyncLoadTexture2D>("SyncLoadTexture2D")
      .Method<&Cache::SyncLoadSpriteC>("SyncLoadSpriteC")
      .Method<&SyncLoadStream>("SyncLoadStream")
      .Method<&Cache::SyncLoadInstance>("SyncLoadInstance")
      .Method<&Cache::GetOtherWxAvatar>("GetOtherWxAvatar")
      .Method<&LoadByIO>("LoadByIO")
      .Method<&GetFileContent>("GetFileContent")
      .Method<&LoadTexture2D>("LoadTexture2D")
      .Method<&FromStreamingAssets>("getFileFromStreamingAssets")
      .Method<&Cache::GetClip>("GetClip")
      .Method<&Cache::PreLoadAudio>("PreLoadAudio")
      .Method<engine::Pick<float(engine::SceneObject*, int, const std::string&) const>(&Cache::GetTextSize)>(
          "GetTextSize")
      .Method<&Cache::LoadResource>("LoadResource")
      .Method<&Cache::Collect>("Collect");
}

}  // namespace

void Assets(State& s) {
  Class<KvAssetbundleLoad>(s, "KvAssetbundleLoad")
      .Base<engine::Component>("Component")
      .StaticProperty<&KvAssetbundleLoad::Instance>("Instance");
  Bind<KvLoadResources>(s, "KvLoadResources");
  Bind<delayDestroy>(s, "delayDestroy");
  Class<Tessel::ResourceManager>(s, "Tessel.ResourceManager")
      .Base<Tessel::Base>("Tessel.Base")
      .Method<&Tessel::ResourceManager::initialize>("initialize")
      .Method<&Tessel::ResourceManager::LoadBundle>("LoadBundle");
  Class<Tessel::PanelManager>(s, "Tessel.PanelManager")
      .Base<Tessel::Base>("Tessel.Base")
      .Method<&Tessel::PanelManager::CreatePanel>("CreatePanel")
      .Method<&Tessel::PanelManager::ClosePanel>("ClosePanel")
      .Property<&Tessel::PanelManager::Parent>("Parent");
  BindPools(s);
  BindCache(s);
}

}  // namespace lua::bind
