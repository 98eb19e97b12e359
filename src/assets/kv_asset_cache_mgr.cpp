/*
 * Takes requests for assets by bundle and asset name, from scripts and native code. Typed loads
 * are passed to the loader behind AssetMgr(); with no loader they return without calling anyone
 * back. A script function is wrapped so that it is called once and then released, next to an
 * optional native callback. Scene templates can also be loaded one after another through loadlist,
 * where each completion starts the next entry. LoadAssetBundle goes its own way: a coroutine that
 * finds and opens the file itself.
 */
#include "assets/kv_asset_cache_mgr.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "assets/bundle_files.h"
#include "assets/bundle_names.h"
#include "engine/audio/audio_clip.h"
#include "engine/content/asset_bundle.h"
#include "engine/content/font.h"
#include "engine/content/material.h"
#include "engine/content/object_template.h"
#include "engine/content/resources.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/core/ascii.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/ui/text.h"
#include "framework/my_debugger.h"
#include "framework/util.h"
#include "lua/function_call.h"
#include "lua/stack.h"

using engine::AssetBundle;
using Tessel::Util;

namespace {

using bundle_names::EndsWith;
using bundle_names::kExt;
using bundle_names::WithExt;

// A script function called once with the result, then released. Copies of the native
// callback that carry it share the one reference, so the release is real.
class OneShot {
 public:
  explicit OneShot(lua::Function f) : fn_(std::make_shared<lua::Function>(std::move(f))) {}
  template <class... A>
  void operator()(A&&... args) const {
    // Empty when no function was given or when a copy has already run it.
    if (!*fn_) return;
    // Taken out before the call, so a completion that arrives again while the script runs finds
    // nothing to call.
    lua::Function f = std::move(*fn_);
    fn_->Reset();
    f.Call(std::forward<A>(args)...);
  }

 private:
  std::shared_ptr<lua::Function> fn_;
};

// Results that are "none" reach scripts as nil.
template <class T>
void CallScript(const OneShot& f, const std::shared_ptr<T>& v) {
  f(v);
}

// The completion of a typed load: the script function once, then the native callback.
template <class T>
std::function<void(std::shared_ptr<T>)> Deliver(OneShot script, std::function<void(std::shared_ptr<T>)> callback) {
  // The result is passed on unchecked, so both receivers must expect null.
  return [script = std::move(script), callback = std::move(callback)](std::shared_ptr<T> v) {
    CallScript(script, v);
    if (callback) callback(v);
  };
}

}  // namespace

// The native callback runs before the script here, the reverse of _LoadSceneObject and Deliver.
// The bundle name is used as given; the two wrappers below lower-case it first.
void KvAssetCacheMgr::LoadSceneObject(std::string abName, std::string resName, lua::Function func,
                                      TemplateCallback callback) {
  if (!AssetMgr()) return;
  OneShot script(std::move(func));
  AssetMgr()->SyncLoadSceneObject(abName, resName, [script, callback](std::shared_ptr<engine::ObjectTemplate> t) {
    if (callback) callback(t);
    CallScript(script, t);
  });
}

// Lower-cases the bundle name only: "UI_Login" becomes "ui_login", while resName keeps its case.
void KvAssetCacheMgr::New_LoadSceneObject(std::string abName, std::string resName, lua::Function lua,
                                          TemplateCallback callback) {
  LoadSceneObject(engine::AsciiLower(std::move(abName)), std::move(resName), std::move(lua), std::move(callback));
}

void KvAssetCacheMgr::SyncLoadSceneObject(std::string abName, std::string resName, lua::Function lua,
                                          TemplateCallback callback) {
  LoadSceneObject(engine::AsciiLower(std::move(abName)), std::move(resName), std::move(lua), std::move(callback));
}

// One step of the queue. QueueStep comes last in the completion, so the next load starts only
// after both receivers have seen this result.
void KvAssetCacheMgr::_LoadSceneObject(std::string abName, std::string resName, lua::Function func,
                                       TemplateCallback callback) {
  if (!AssetMgr()) return;
  OneShot script(std::move(func));
  AssetMgr()->LoadSceneObject(abName, resName, [this, script, callback](std::shared_ptr<engine::ObjectTemplate> t) {
    CallScript(script, t);
    if (callback) callback(t);
    QueueStep();
  });
}

// Drops the finished entry, which must have stayed at the front while it loaded, then starts the
// one after it. With A, B and C listed, A's completion removes A and loads B; C's leaves the list
// empty and clears _mload.
void KvAssetCacheMgr::QueueStep() {
  if (!loadlist.empty()) loadlist.erase(loadlist.begin());
  if (loadlist.empty()) {
    _mload = false;
    return;
  }
  LoadParam& next = loadlist.front();
  // The parameters are taken by value, so the copies survive when the completion erases this
  // entry.
  _LoadSceneObject(next.abName, next.resName, next.func, next.callback);
}

// The extension is added when missing, and the full name then decides the route: the skill bundle
// is opened through GetAb and its clip taken out here, other bundles go to the loader's LoadAudio.
void KvAssetCacheMgr::LoadAudio(std::string abname, std::string assetname, lua::Function func, AudioCallback callback) {
  if (!EndsWith(abname, "assetbundle")) abname += kExt;
  OneShot script(std::move(func));
  if (abname == skillname) {
    // The skill sounds come from a bundle only the bundle loader has.
    KvILoadAsset* loader = AssetMgr();
    if (!loader) return;
    loader->GetAb(abname, [assetname, script, callback](std::shared_ptr<AssetBundle> b) {
      auto clip = b && b->isLoaded() ? b->LoadAsset<engine::AudioClip>(assetname) : nullptr;
      // A bundle that did not open and a clip missing from it end alike: logged, with neither
      // script nor callback called.
      if (!clip) {
        Tessel::MyDebugger::LogError("AudioClip  load nil :{0}", assetname);
        engine::Log::Error("AudioClip  load nil :" + assetname);
        return;
      }
      CallScript(script, clip);
      if (callback) callback(clip);
    });
    return;
  }
  if (!AssetMgr()) return;
  AssetMgr()->LoadAudio(abname, assetname, Deliver<engine::AudioClip>(script, callback));
}

// Material, sprite and font loads share one shape: Deliver gives the result to the script, then to
// the callback. Names are passed as given, with no extension added and no change of case.
void KvAssetCacheMgr::LoadMaterial(std::string abname, std::string assetname, lua::Function func,
                                   MaterialCallback callback) {
  if (!AssetMgr()) return;
  OneShot script(std::move(func));
  AssetMgr()->LoadMaterial(abname, assetname, Deliver<engine::Material>(script, callback));
}

void KvAssetCacheMgr::LoadSprite(std::string abname, std::string assetname, lua::Function func,
                                 SpriteCallback callback) {
  if (!AssetMgr()) return;
  OneShot script(std::move(func));
  AssetMgr()->LoadSprite(abname, assetname, Deliver<engine::Sprite>(script, callback));
}

void KvAssetCacheMgr::LoadFont(std::string abname, std::string assetname, lua::Function func, FontCallback callback) {
  if (!AssetMgr()) return;
  OneShot script(std::move(func));
  AssetMgr()->LoadFont(abname, assetname, Deliver<engine::Font>(script, callback));
}

void KvAssetCacheMgr::LoadDynSprite(std::string assetname, lua::Function func, SpriteCallback callback) {
  if (!AssetMgr()) return;
  OneShot script(std::move(func));
  AssetMgr()->LoadDynSprite(assetname, Deliver<engine::Sprite>(script, callback));
}

// Unlike LoadDynSprite, lower-cases the name before asking the loader.
void KvAssetCacheMgr::SyncLoadDynSprite(std::string assetname, lua::Function func, SpriteCallback callback) {
  KvILoadAsset* loader = AssetMgr();
  if (!loader) return;
  OneShot script(std::move(func));
  loader->SyncLoadDynSprite(engine::AsciiLower(std::move(assetname)), Deliver<engine::Sprite>(script, callback));
}

// One asset of type T out of a bundle the bundle loader opens (or has open), to a script.
template <class T>
void LoadFromBundle(KvILoadAsset* loader, std::string abName, std::string assetName, lua::Function func) {
  if (!loader) return;
  OneShot script(std::move(func));
  loader->GetAb(WithExt(std::move(abName)), [assetName, script](std::shared_ptr<AssetBundle> b) {
    // Without an open bundle the script is not called at all; a null asset from an open bundle
    // still reaches it, as nil.
    if (!b || !b->isLoaded()) {
      engine::Log::Error("load bundle is null============");
      return;
    }
    CallScript(script, b->LoadAsset<T>(assetName));
  });
}

void KvAssetCacheMgr::SyncLoadSprite(int /*pIndex*/, std::string abName, std::string spName, lua::Function func) {
  LoadFromBundle<engine::Sprite>(KvAssetCacheMgr::AssetMgr(), std::move(abName), std::move(spName), std::move(func));
}

void KvAssetCacheMgr::SyncLoadTexture2D(std::string abName, std::string spName, lua::Function func) {
  LoadFromBundle<engine::Texture2D>(KvAssetCacheMgr::AssetMgr(), std::move(abName), std::move(spName), std::move(func));
}

// Native counterpart of SyncLoadSprite: cal may be empty, gets null when the bundle yields no such
// sprite, and is not called when the bundle is not open.
void KvAssetCacheMgr::SyncLoadSpriteC(std::string abName, std::string spName, SpriteCallback cal) {
  KvILoadAsset* loader = AssetMgr();
  if (!loader) return;
  loader->GetAb(WithExt(std::move(abName)), [spName, cal](std::shared_ptr<AssetBundle> b) {
    if (!b || !b->isLoaded()) {
      engine::Log::Error("load bundle is null============");
      return;
    }
    if (cal) cal(b->LoadAsset<engine::Sprite>(spName));
  });
}

void KvAssetCacheMgr::SyncLoadStream(std::string name, KvILoadAsset::BytesCallback callback) {
  if (AssetMgr()) AssetMgr()->SyncLoadStream(std::move(name), std::move(callback));
}

void KvAssetCacheMgr::SyncLoadInstance(std::string abName, BundleCallback loaded) {
  if (AssetMgr()) AssetMgr()->SyncLoadInstance(std::move(abName), std::move(loaded));
}

void KvAssetCacheMgr::GetOtherWxAvatar(std::string path, int width, int height, lua::Function luaFunction) {
  if (KvILoadAsset* loader = AssetMgr())
    loader->GetOtherWxAvatar(std::move(path), width, height, std::move(luaFunction));
}

void KvAssetCacheMgr::LoadByIO(std::string name, SpriteCallback callback) {
  if (KvILoadAsset* loader = AssetMgr()) loader->LoadByIO(std::move(name), std::move(callback));
}

void KvAssetCacheMgr::GetFileContent(std::string path, std::function<void(std::string)> callback) {
  if (KvILoadAsset* loader = AssetMgr()) loader->GetFileContent(std::move(path), std::move(callback));
}

void KvAssetCacheMgr::LoadTexture2D(std::string infile, int width, int height, SpriteCallback callback) {
  if (KvILoadAsset* loader = AssetMgr()) loader->LoadTexture2D(std::move(infile), width, height, std::move(callback));
}

std::string KvAssetCacheMgr::GetRelativePath() {
  const engine::Platform& p = engine::Engine::Get().platform();
  if (p.isEditor) {
    std::string cwd = std::filesystem::current_path().string();
    std::replace(cwd.begin(), cwd.end(), '\\', '/');
    return "file://" + cwd + "/Assets/StreamingAssets/";
  }
  if (p.isMobile()) return "file:///" + Util::DataPath();
  // StreamingAssetsPath has its closing "/" cut off, so exactly one is put back.
  return "file://" + bundle_names::StreamingAssetsPath() + "/";
}

// On mobile the prefix is the data directory, so the picture is looked for in vrn_res below that
// and not in the package.
void KvAssetCacheMgr::getFileFromStreamingAssets(std::string name, SpriteCallback callback) {
  std::string path = GetRelativePath() + "vrn_res/" + name;
  engine::Log::Info("path:" + path);
  if (KvILoadAsset* loader = AssetMgr()) loader->getFileFromStreamingAssets(std::move(path), std::move(callback));
}

// Looks only in Clips, which PreLoadAudio fills; an unknown name gives null and starts no load.
std::shared_ptr<engine::AudioClip> KvAssetCacheMgr::GetClip(const std::string& name) const {
  auto it = Clips.find(name);
  return it == Clips.end() ? nullptr : it->second;
}

void KvAssetCacheMgr::PreLoadAudio() {
  KvILoadAsset* loader = AssetMgr();
  if (!loader) return;
  loader->GetAb(skillname, [this](std::shared_ptr<AssetBundle> b) {
    if (!b || !b->isLoaded()) return;
    // Cleared only once the bundle is known to be open, so a failed load keeps the earlier set.
    Clips.clear();
    // Two clips of one name: the first listed is kept.
    for (const auto& a : b->LoadAllAssets(engine::AudioClip::kAssetType))
      if (auto clip = std::dynamic_pointer_cast<engine::AudioClip>(a)) Clips.emplace(clip->GetName(), clip);
  });
}

// Adds up the advances of the characters, so the text is measured as one line without wrapping:
// advances of 10, 12 and 8 give 30. No font or an empty text gives 0.
float KvAssetCacheMgr::GetTextSize(engine::Font* font, int size, const std::string& text) {
  if (!font || text.empty()) return 0.0f;
  // Has to come before the lookups below, and with the same size and style, since those ask for
  // the characters requested here.
  font->RequestCharactersInTexture(text, size, engine::FontStyle::Normal);
  float width = 0;
  for (char32_t ch : engine::Font::DecodeUtf8(text)) {
    engine::CharacterInfo info;
    // A character the font has no information for adds nothing to the width.
    if (font->GetCharacterInfo(ch, info, size, engine::FontStyle::Normal)) width += static_cast<float>(info.advance);
  }
  return width;
}

// Measures with the font of the object's own Text; an object without one passes a null font on,
// which gives 0.
float KvAssetCacheMgr::GetTextSize(engine::SceneObject* obj, int size, const std::string& text) const {
  if (!obj || text.empty()) return 0.0f;
  auto* label = obj->GetComponent<engine::Text>();
  return GetTextSize(label ? label->font().get() : nullptr, size, text);
}

std::shared_ptr<engine::ObjectTemplate> KvAssetCacheMgr::LoadResource(const std::string& name) {
  return engine::Resources::Load(name);
}

void KvAssetCacheMgr::Collect() { engine::Resources::UnloadUnusedAssets(); }

// The flag is fixed to false here; UnloadAssets2 lets the caller choose it.
void KvAssetCacheMgr::UnloadAssets(std::string abName) {
  if (KvILoadAsset* loader = AssetMgr()) loader->UnloadAsset(std::move(abName), false);
}

void KvAssetCacheMgr::UnloadAssets2(std::string abName, bool b) {
  if (KvILoadAsset* loader = AssetMgr()) loader->UnloadAsset(std::move(abName), b);
}

// Opens a bundle by path, the data directory's copy winning over the package's. A bare "Login"
// becomes "login.assetbundle", while a name that has the extension keeps its case. call runs only
// with an open bundle: a refused name, a missing file or a failed open ends the routine without
// it.
engine::Routine KvAssetCacheMgr::LoadAssetBundle(std::string abname, BundleCallback call) {
  const std::string name = bundle_names::Normalised(abname);
  // The name comes from scripts: it must stay inside the content folders.
  if (!engine::CheckRelativePath(name).empty()) {
    engine::Log::Errorf("KvAssetCacheMgr.LoadAssetBundle: refused the bundle name '{}'", abname);
    co_return;
  }
  std::string path = Util::DataPath() + name;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    if (Util::platform() == "android") {
      // An entry inside the apk is no plain file to test for, so the path is composed unchecked,
      // such as "base.apk!assets/login.assetbundle", and a missing bundle shows only when opening
      // it fails.
      path = engine::Engine::Get().platform().applicationDataPath + "!assets/" + name;
    } else {
      path = Util::AppContentPath() + name;
      if (!std::filesystem::is_regular_file(path, ec)) {
        Tessel::MyDebugger::LogError("资源路径不存在:{0}", path);
        engine::Log::Error("资源路径不存在:" + path);
        co_return;
      }
    }
  }
  auto request = AssetBundle::LoadFromFileAsync(path);
  auto opened = AssetBundle::Wait(request);
  co_await opened;
  std::shared_ptr<AssetBundle> bundle = request->assetBundle();
  if (!bundle) {
    engine::Log::Error("KvAssetCacheMgr.LoadAssetBundle: " + request->error());
    // The repair and the second opening run at once, without another wait; bundle stays null when
    // they fail too.
    bundle = bundle_files::OpenRepaired(path, request->error());
  }
  if (bundle && call) call(bundle);
}
