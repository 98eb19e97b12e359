// Asset classes and the asset cache, for the scripts. Script callbacks are one-shot: called
// once with the result (nil for none), then released.
#include <map>
#include <memory>
#include <string>

#include "assets/kv_asset_cache_mgr.h"
#include "assets/kv_assetbundle_load.h"
#include "assets/kv_load_resources.h"
#include "assets/delay_destroy.h"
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
#include "lua/function_call.h"
#include "lua/shared_asset.h"

namespace lua::bind {

namespace {

using Cache = KvAssetCacheMgr;

Cache* Instance() { return &Cache::Instance(); }

// The current loader as the component it is (nil when none is set).
engine::Component* GetAssetMgr() { return dynamic_cast<engine::Component*>(Cache::AssetMgr()); }
void SetAssetMgr(engine::Component* c) { Cache::SetAssetMgr(dynamic_cast<KvILoadAsset*>(c)); }

// The native callback of the scripts' form is a second script function, run where the
// native one runs (before or after `func`, per operation); nil leaves it out.
template <class T>
std::function<void(std::shared_ptr<T>)> Native(Function f) {
  if (!f) return {};
  return [f = std::move(f)](std::shared_ptr<T> x) { f.Call(x); };
}
using engine::ObjectTemplate;
void LoadSceneObject(Cache& c, std::string ab, std::string res, Function f, Function cb) {
  c.LoadSceneObject(ab, res, std::move(f), Native<ObjectTemplate>(std::move(cb)));
}
void NewLoadSceneObject(Cache& c, std::string ab, std::string res, Function f, Function cb) {
  c.New_LoadSceneObject(ab, res, std::move(f), Native<ObjectTemplate>(std::move(cb)));
}
void SyncLoadSceneObject(Cache& c, std::string ab, std::string res, Function f, Function cb) {
  c.SyncLoadSceneObject(ab, res, std::move(f), Native<ObjectTemplate>(std::move(cb)));
}
void QueueLoadSceneObject(Cache& c, std::string ab, std::string res, Function f, Function cb) {
  c._LoadSceneObject(ab, res, std::move(f), Native<ObjectTemplate>(std::move(cb)));
}
void LoadAudio(Cache& c, std::string ab, std::string name, Function f, Function cb) {
  c.LoadAudio(ab, name, std::move(f), Native<engine::AudioClip>(std::move(cb)));
}
void LoadMaterial(Cache& c, std::string ab, std::string name, Function f, Function cb) {
  c.LoadMaterial(ab, name, std::move(f), Native<engine::Material>(std::move(cb)));
}
void LoadSprite(Cache& c, std::string ab, std::string name, Function f, Function cb) {
  c.LoadSprite(ab, name, std::move(f), Native<engine::Sprite>(std::move(cb)));
}
void LoadFont(Cache& c, std::string ab, std::string name, Function f, Function cb) {
  c.LoadFont(ab, name, std::move(f), Native<engine::Font>(std::move(cb)));
}
void LoadDynSprite(Cache& c, std::string name, Function f, Function cb) {
  c.LoadDynSprite(name, std::move(f), Native<engine::Sprite>(std::move(cb)));
}
void SyncLoadDynSprite(Cache& c, std::string name, Function f, Function cb) {
  c.SyncLoadDynSprite(name, std::move(f), Native<engine::Sprite>(std::move(cb)));
}
void SyncLoadSpriteC(Cache& c, std::string ab, std::string sp, Function cal) {
  c.SyncLoadSpriteC(ab, sp, Native<engine::Sprite>(std::move(cal)));
}
void SyncLoadInstance(Cache& c, std::string ab, Function loaded) {
  c.SyncLoadInstance(ab, Native<engine::AssetBundle>(std::move(loaded)));
}
std::map<std::string, std::shared_ptr<engine::AudioClip>> Clips(Cache& c) { return c.Clips; }
// The template queue of _LoadSceneObject as records, read-only: each completed load starts
// the next entry within the same call when its bundle is open, so a list a script could
// fill without bound would nest as deep as it is long.
std::vector<LoadParam> LoadList(Cache& c) { return c.loadlist; }
void SyncLoadSprite(Cache& c, int index, std::string ab, std::string sp, Function f) {
  c.SyncLoadSprite(index, ab, sp, std::move(f));
}
void SyncLoadTexture2D(Cache& c, std::string ab, std::string sp, Function f) {
  c.SyncLoadTexture2D(ab, sp, std::move(f));
}
void GetOtherWxAvatar(Cache& c, std::string path, int w, int h, Function f) {
  c.GetOtherWxAvatar(path, w, h, std::move(f));
}

// Loads whose native form takes a callback: the script function takes its place, once.
std::function<void(std::shared_ptr<engine::Sprite>)> SpriteOnce(Function f) {
  auto held = std::make_shared<Function>(std::move(f));
  return [held](std::shared_ptr<engine::Sprite> s) {
    if (!*held) return;
    Function fn = std::move(*held);
    held->Reset();
    fn.Call(s);
  };
}
void LoadByIO(Cache& c, std::string name, Function f) { c.LoadByIO(name, SpriteOnce(std::move(f))); }
void LoadTexture2D(Cache& c, std::string in, int w, int h, Function f) {
  c.LoadTexture2D(in, w, h, SpriteOnce(std::move(f)));
}
void FromStreamingAssets(Cache& c, std::string name, Function f) {
  c.getFileFromStreamingAssets(name, SpriteOnce(std::move(f)));
}
void GetFileContent(Cache& c, std::string path, Function f) {
  auto held = std::make_shared<Function>(std::move(f));
  c.GetFileContent(path, [held](std::string text) {
    if (!*held) return;
    Function fn = std::move(*held);
    held->Reset();
    fn.Call(text);
  });
}
void SyncLoadStream(Cache& c, std::string name, Function f) {
  auto held = std::make_shared<Function>(std::move(f));
  c.SyncLoadStream(name, [held](std::optional<std::vector<uint8_t>> bytes) {
    if (!*held) return;
    Function fn = std::move(*held);
    held->Reset();
    if (bytes)
      fn.Call(std::string(bytes->begin(), bytes->end()));  // byte arrays travel as strings
    else
      fn.Call();
  });
}
void PreLoadAudio(Cache& c) { c.PreLoadAudio(); }
std::shared_ptr<engine::AudioClip> GetClip(Cache& c, std::string name) { return c.GetClip(name); }
float GetTextSize(Cache& c, engine::SceneObject* obj, int size, std::string text) {
  return c.GetTextSize(obj, size, text);
}
std::shared_ptr<engine::ObjectTemplate> LoadResource(Cache& c, std::string name) { return c.LoadResource(name); }
void Collect(Cache& c) { c.Collect(); }
bool Busy(Cache& c) { return c._mload; }
void SetBusy(Cache& c, bool b) { c._mload = b; }
std::string SkillName() { return Cache::skillname; }
void SetSkillName(std::string s) { Cache::skillname = std::move(s); }
void UnloadAssets(std::string ab) { Cache::UnloadAssets(ab); }
void UnloadAssets2(std::string ab, bool b) { Cache::UnloadAssets2(ab, b); }
// The routine runs on the current loader's component; the script function gets the bundle
// once.
void LoadAssetBundle(std::string ab, Function f) {
  engine::Component* loader = GetAssetMgr();
  if (!loader) return;
  auto held = std::make_shared<Function>(std::move(f));
  loader->StartRoutine(Cache::LoadAssetBundle(ab, [held](std::shared_ptr<engine::AssetBundle> b) {
    if (!*held) return;
    Function fn = std::move(*held);
    held->Reset();
    fn.Call(b);
  }));
}

void ResInitialize(Tessel::ResourceManager& m, Function f) {
  if (f)
    m.initialize([&f] { f.Call(); });
  else
    m.initialize({});
}
std::shared_ptr<engine::AssetBundle> ResLoadBundle(Tessel::ResourceManager& m, std::string name) {
  return m.LoadBundle(name);
}
void CreatePanel(Tessel::PanelManager& m, std::string name, Function f) {
  m.CreatePanel(std::move(name), std::move(f));
}
void ClosePanel(Tessel::PanelManager& m, std::string name) { m.ClosePanel(name); }
engine::Transform* PanelParent(Tessel::PanelManager& m) { return m.Parent(); }

using Tessel::ObjectPoolManager;
using Tessel::SceneObjectPool;
using Template = std::shared_ptr<engine::ObjectTemplate>;

// Templates come from scripts as the handles the asset cache gave them: the bundle's shared
// template behind the handle is what the pool keeps.
SceneObjectPool* CreatePool(ObjectPoolManager& m, std::string name, int init, int max, engine::ObjectTemplate* t) {
  return m.CreatePool(name, init, max, SharedAsset(t));
}
SceneObjectPool* CreatePool2(ObjectPoolManager& m, std::string name, int init, int max, engine::ObjectTemplate* t,
                             bool recycle) {
  return m.CreatePool2(name, init, max, SharedAsset(t), recycle);
}
SceneObjectPool* GetPool(ObjectPoolManager& m, std::string name) { return m.GetPool(name); }
bool IsExist(ObjectPoolManager& m, std::string name) { return m.isExist(name); }
int Cnt(ObjectPoolManager& m) { return m.Cnt(); }
engine::SceneObject* PoolGet(ObjectPoolManager& m, std::string name) { return m.Get(name); }
void PoolRelease(ObjectPoolManager& m, std::string name, engine::SceneObject* go) { m.Release(name, go); }
void RemovePool(ObjectPoolManager& m, std::string name) { m.RemovePool(name); }
// The native callback of the scripts' form is a second script function, called before `lua`
// and kept (not one-shot).
ObjectPoolManager::ObjectCallback Callback(Function f) {
  if (!f) return {};
  return [f = std::move(f)](engine::SceneObject* go) { f.Call(go); };
}
void LuaGetPool(ObjectPoolManager& m, std::string ab, std::string res, int init, int max, Function lua, Function cb) {
  m.LuaGetPool(ab, res, init, max, std::move(lua), Callback(std::move(cb)));
}
void LuaGetPool2(ObjectPoolManager& m, std::string ab, std::string res, int init, int max, Function lua, Function cb) {
  m.LuaGetPool2(ab, res, init, max, std::move(lua), Callback(std::move(cb)));
}
void ReleaseFonts(ObjectPoolManager& m) { m.ReleaseFonts(); }
void UnLoadGo(ObjectPoolManager& m) { m.UnLoadGo(); }
engine::Transform* PoolRoot(ObjectPoolManager& m) { return m.PoolRootObject(); }
// m_SceneObjectPools as a fresh table, pool name -> pool.
std::map<std::string, SceneObjectPool*> Pools(ObjectPoolManager& m) {
  std::map<std::string, SceneObjectPool*> out;
  for (auto& [name, pool] : m.m_SceneObjectPools) out[name] = pool.get();
  return out;
}
std::vector<engine::Ref<engine::Object>> ReleaseList() { return ObjectPoolManager::releaseList; }

engine::SceneObject* NextAvailable(SceneObjectPool& p) { return p.NextAvailableObject(); }
engine::SceneObject* NextAvailable2(SceneObjectPool& p) { return p.NextAvailableObject2(); }
void ReturnToPool(SceneObjectPool& p, std::string pool, engine::SceneObject* go) { p.ReturnObjectToPool(pool, go); }
void PoolFree(SceneObjectPool& p) { p.Release(); }
// Top first, as the stack is read.
std::vector<engine::Ref<engine::SceneObject>> Available(SceneObjectPool& p) {
  return {p.availableObjStack.rbegin(), p.availableObjStack.rend()};
}
std::string PoolName(SceneObjectPool& p) { return p.poolName; }
int PoolSize(SceneObjectPool& p) { return p.poolSize; }
int MaxSize(SceneObjectPool& p) { return p.maxSize; }

int TexWidth(engine::Texture2D& t) { return t.width(); }
int TexHeight(engine::Texture2D& t) { return t.height(); }
std::shared_ptr<engine::Texture2D> SpriteTexture(engine::Sprite& s) { return s.texture(); }
glm::vec2 SpritePivot(engine::Sprite& s) { return s.pivot(); }
glm::vec4 SpriteRect(engine::Sprite& s) { return {s.rect().x, s.rect().y, s.rect().width, s.rect().height}; }
int FontSize(engine::Font& f) { return f.fontSize(); }
float ClipLength(engine::AudioClip& c) { return c.length(); }
int ClipSamples(engine::AudioClip& c) { return c.samples(); }
int ClipChannels(engine::AudioClip& c) { return c.channels(); }
int ClipFrequency(engine::AudioClip& c) { return c.frequency(); }
std::string ClipLoadState(engine::AudioClip& c) {
  switch (c.loadState()) {
    case engine::AudioDataLoadState::Unloaded:
      return "Unloaded";
    case engine::AudioDataLoadState::Loading:
      return "Loading";
    case engine::AudioDataLoadState::Loaded:
      return "Loaded";
    case engine::AudioDataLoadState::Failed:
      break;
  }
  return "Failed";
}
using engine::Material;
std::string Shader(Material& m) { return m.shader(); }
float MatGetFloat(Material& m, std::string n) { return m.GetFloat(n); }
void MatSetFloat(Material& m, std::string n, float v) { m.SetFloat(n, v); }
glm::vec4 MatGetColor(Material& m, std::string n) { return m.GetColor(n); }
void MatSetColor(Material& m, std::string n, const glm::vec4& c) { m.SetColor(n, c); }
glm::vec4 MainColor(Material& m) { return m.color(); }
void SetMainColor(Material& m, const glm::vec4& c) { m.SetColor(c); }
std::shared_ptr<engine::Texture2D> MainTexture(Material& m) { return m.mainTexture(); }
void SetMainTexture(Material& m, engine::Texture2D* t) { m.SetMainTexture(SharedAsset(t)); }
std::string Text(engine::TextAsset& t) { return t.text(); }
engine::SceneObject* TemplateInstantiate(engine::ObjectTemplate& t) { return t.Instantiate(); }
engine::SceneObject* TemplateInstantiateUnder(engine::ObjectTemplate& t, engine::Transform* parent) {
  return t.Instantiate(parent);
}
std::shared_ptr<engine::Asset> BundleLoadAsset(engine::AssetBundle& b, std::string name) { return b.LoadAsset(name); }
std::vector<std::string> BundleNames(engine::AssetBundle& b) { return b.GetAllAssetNames(); }
bool BundleContains(engine::AssetBundle& b, std::string name) { return b.Contains(name); }
void BundleUnload(engine::AssetBundle& b, bool all) { b.Unload(all); }

}  // namespace

void Assets(State& s) {
  Class<engine::Asset>(s, "Asset").Base<engine::Object>("Object");
  Class<engine::Texture2D>(s, "Texture2D")
      .Base<engine::Asset>("Asset")
      .Property<&TexWidth>("width")
      .Property<&TexHeight>("height");
  Class<engine::Sprite>(s, "Sprite")
      .Base<engine::Asset>("Asset")
      .Property<&SpriteTexture>("texture")
      .Property<&SpritePivot>("pivot")
      .Property<&SpriteRect>("rect");
  Class<engine::Font>(s, "Font").Base<engine::Asset>("Asset").Property<&FontSize>("fontSize");
  Class<engine::AudioClip>(s, "AudioClip")
      .Base<engine::Asset>("Asset")
      .Property<&ClipLength>("length")
      .Property<&ClipSamples>("samples")
      .Property<&ClipChannels>("channels")
      .Property<&ClipFrequency>("frequency")
      .Property<&ClipLoadState>("loadState");
  Class<Material>(s, "Material")
      .Base<engine::Asset>("Asset")
      .Property<&Shader>("shader")
      .Property<&MainColor, &SetMainColor>("color")
      .Property<&MainTexture, &SetMainTexture>("mainTexture")
      .Property<&Material::mainTextureOffset, &Material::SetMainTextureOffset>("mainTextureOffset")
      .Property<&Material::mainTextureScale, &Material::SetMainTextureScale>("mainTextureScale")
      .Method<&MatGetFloat>("GetFloat")
      .Method<&MatSetFloat>("SetFloat")
      .Method<&MatGetColor>("GetColor")
      .Method<&MatSetColor>("SetColor");
  Class<engine::TextAsset>(s, "TextAsset")
      .Base<engine::Asset>("Asset")
      .Property<&Text>("text")
      .Property<&Text>("bytes");
  Class<engine::ObjectTemplate>(s, "ObjectTemplate")
      .Base<engine::Asset>("Asset")
      .Method<&TemplateInstantiate>("Instantiate")
      .Method<&TemplateInstantiateUnder>("Instantiate");
  Class<engine::AssetBundle>(s, "AssetBundle")
      .Base<engine::Object>("Object")
      .Method<&BundleLoadAsset>("LoadAsset")
      .Method<&BundleNames>("GetAllAssetNames")
      .Method<&BundleContains>("Contains")
      .Method<&BundleUnload>("Unload");
  Class<KvAssetbundleLoad>(s, "KvAssetbundleLoad")
      .Base<engine::Component>("Component")
      .StaticProperty<&KvAssetbundleLoad::Instance>("Instance");
  Class<KvLoadResources>(s, "KvLoadResources")
      .Base<engine::Component>("Component")
      .StaticProperty<&KvLoadResources::Instance>("Instance");
  Class<SceneObjectPool>(s, "Tessel.SceneObjectPool")
      .Base<engine::Object>("Object")
      .Method<&NextAvailable>("NextAvailableObject")
      .Method<&NextAvailable2>("NextAvailableObject2")
      .Method<&ReturnToPool>("ReturnObjectToPool")
      .Method<&PoolFree>("Release")
      .Property<&Available>("availableObjStack")
      .Property<&PoolName>("poolName")
      .Property<&PoolSize>("poolSize")
      .Property<&MaxSize>("maxSize");
  Class<ObjectPoolManager>(s, "Tessel.ObjectPoolManager")
      .Base<Tessel::Base>("Tessel.Base")
      .Method<&CreatePool>("CreatePool")
      .Method<&CreatePool2>("CreatePool2")
      .Method<&GetPool>("GetPool")
      .Method<&IsExist>("isExist")
      .Method<&Cnt>("Cnt")
      .Method<&PoolGet>("Get")
      .Method<&PoolRelease>("Release")
      .Method<&RemovePool>("RemovePool")
      .Method<&LuaGetPool>("LuaGetPool")
      .Method<&LuaGetPool2>("LuaGetPool2")
      .Method<&ReleaseFonts>("ReleaseFonts")
      .Method<&UnLoadGo>("UnLoadGo")
      .Property<&PoolRoot>("PoolRootObject")
      .Property<&Pools>("m_SceneObjectPools")
      .StaticProperty<&ReleaseList>("releaseList");
  Class<delayDestroy>(s, "delayDestroy")
      .Base<engine::Component>("Component")
      .Field<&delayDestroy::duration>("duration")
      .Field<&delayDestroy::cachName>("cachName")
      .Field<&delayDestroy::needDes>("needDes");
  Class<Tessel::ResourceManager>(s, "Tessel.ResourceManager")
      .Base<Tessel::Base>("Tessel.Base")
      .Method<&ResInitialize>("initialize")
      .Method<&ResLoadBundle>("LoadBundle");
  Class<Tessel::PanelManager>(s, "Tessel.PanelManager")
      .Base<Tessel::Base>("Tessel.Base")
      .Method<&CreatePanel>("CreatePanel")
      .Method<&ClosePanel>("ClosePanel")
      .Property<&PanelParent>("Parent");

  Class<LoadParam>(s, "LoadParam")
      .Field<&LoadParam::abName>("abName")
      .Field<&LoadParam::resName>("resName")
      .Field<&LoadParam::func>("func");
  Class<Cache>(s, "KvAssetCacheMgr")
      .StaticProperty<&Instance>("Instance")
      .StaticProperty<&GetAssetMgr, &SetAssetMgr>("AssetMgr")
      .StaticProperty<&SkillName, &SetSkillName>("skillname")
      .Static<&UnloadAssets>("UnloadAssets")
      .Static<&UnloadAssets2>("UnloadAssets2")
      .Static<&LoadAssetBundle>("LoadAssetBundle")
      .Property<&Busy, &SetBusy>("_mload")
      .Property<&Clips>("Clips")
      .Property<&LoadList>("loadlist")
      .Method<&LoadSceneObject>("LoadSceneObject")
      .Method<&NewLoadSceneObject>("New_LoadSceneObject")
      .Method<&SyncLoadSceneObject>("SyncLoadSceneObject")
      .Method<&QueueLoadSceneObject>("_LoadSceneObject")
      .Method<&LoadAudio>("LoadAudio")
      .Method<&LoadMaterial>("LoadMaterial")
      .Method<&LoadSprite>("LoadSprite")
      .Method<&LoadFont>("LoadFont")
      .Method<&LoadDynSprite>("LoadDynSprite")
      .Method<&SyncLoadDynSprite>("SyncLoadDynSprite")
      .Method<&SyncLoadSprite>("SyncLoadSprite")
      .Method<&SyncLoadTexture2D>("SyncLoadTexture2D")
      .Method<&SyncLoadSpriteC>("SyncLoadSpriteC")
      .Method<&SyncLoadStream>("SyncLoadStream")
      .Method<&SyncLoadInstance>("SyncLoadInstance")
      .Method<&GetOtherWxAvatar>("GetOtherWxAvatar")
      .Method<&LoadByIO>("LoadByIO")
      .Method<&GetFileContent>("GetFileContent")
      .Method<&LoadTexture2D>("LoadTexture2D")
      .Method<&FromStreamingAssets>("getFileFromStreamingAssets")
      .Method<&GetClip>("GetClip")
      .Method<&PreLoadAudio>("PreLoadAudio")
      .Method<&GetTextSize>("GetTextSize")
      .Method<&LoadResource>("LoadResource")
      .Method<&Collect>("Collect");
}

}  // namespace lua::bind
