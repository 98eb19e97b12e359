// The bundle loader's typed loads: one named asset of a type out of a bundle the bundle
// step opened, to a callback; text and byte loads that close their bundle after reading.
#include "assets/kv_assetbundle_load.h"

#include "assets/bundle_names.h"
#include "engine/audio/audio_clip.h"
#include "engine/content/font.h"
#include "engine/content/material.h"
#include "engine/content/object_template.h"
#include "engine/content/resources.h"
#include "engine/content/sprite.h"
#include "engine/core/ascii.h"

using engine::AssetBundle;

namespace {

using bundle_names::EndsWith;
using bundle_names::kExt;

// Takes an asset of a type; false when the bundle lists it but it cannot be built (a broken
// template or picture): the bundle has reported that, once, and the load calls nothing back.
template <class T>
bool TakeAsset(const std::shared_ptr<AssetBundle>& bundle, const std::string& name, std::shared_ptr<T>& out) {
  out.reset();
  // A missing or unopened bundle counts as "no such asset", not as a failure: the result is true
  // with `out` null, so the caller's callback still runs and receives null.
  if (!bundle || !bundle->isLoaded()) return true;
  out = bundle->LoadAsset<T>(name);
  // Null is a failure only when the bundle lists the name under this type. A name that is not
  // listed gives true, so callbacks must be ready for a null asset.
  return out || !bundle->FindEntry(name, T::kAssetType);
}

}  // namespace

// Adds the extension unless the name already ends in it, so both spellings ask for the same
// bundle. The lambda holds its own copies of the asset name and callback, because the routine can
// still be running after this call has returned.
void KvAssetbundleLoad::LoadSceneObject(std::string abName, std::string resName, TemplateCallback callback) {
  if (!EndsWith(abName, kExt)) abName += kExt;
  StartRoutine(AsynLoadAb2(abName, [resName, callback](std::shared_ptr<AssetBundle> b) {
    std::shared_ptr<engine::ObjectTemplate> t;
    if (TakeAsset(b, resName, t) && callback) callback(t);
  }));
}

void KvAssetbundleLoad::New_LoadSceneObject(std::string abName, std::string resName, TemplateCallback callback) {
  LoadSceneObject(std::move(abName), std::move(resName), std::move(callback));
}

// Same name rule and same handling of null as LoadSceneObject, but through SyncLoadAb, with no
// routine started.
void KvAssetbundleLoad::SyncLoadSceneObject(std::string abName, std::string resName, TemplateCallback callback) {
  if (!EndsWith(abName, kExt)) abName += kExt;
  SyncLoadAb(abName, [resName, callback](std::shared_ptr<AssetBundle> b) {
    std::shared_ptr<engine::ObjectTemplate> t;
    if (TakeAsset(b, resName, t) && callback) callback(t);
  });
}

// Goes through SyncLoadAb despite the plain name, unlike the material, sprite and font loads,
// which start a routine. The bundle name is passed on as given, with no extension added.
void KvAssetbundleLoad::LoadAudio(std::string abname, std::string assetname, AudioCallback callback) {
  SyncLoadAb(abname, [assetname, callback](std::shared_ptr<AssetBundle> b) {
    std::shared_ptr<engine::AudioClip> clip;
    if (TakeAsset(b, assetname, clip) && callback) callback(clip);
  });
}

void KvAssetbundleLoad::LoadMaterial(std::string abname, std::string assetname, MaterialCallback callback) {
  StartRoutine(AsynLoadAb(abname, [assetname, callback](std::shared_ptr<AssetBundle> b) {
    std::shared_ptr<engine::Material> m;
    if (TakeAsset(b, assetname, m) && callback) callback(m);
  }));
}

void KvAssetbundleLoad::LoadSprite(std::string abname, std::string assetname, SpriteCallback callback) {
  StartRoutine(AsynLoadAb(abname, [assetname, callback](std::shared_ptr<AssetBundle> b) {
    std::shared_ptr<engine::Sprite> s;
    if (TakeAsset(b, assetname, s) && callback) callback(s);
  }));
}

// A font that the bundle does not hold reaches the callback as null, while one that is listed but
// cannot be built ends the load without a call.
void KvAssetbundleLoad::LoadFont(std::string abname, std::string assetname, FontCallback callback) {
  StartRoutine(AsynLoadAb(abname, [assetname, callback](std::shared_ptr<AssetBundle> b) {
    std::shared_ptr<engine::Font> f;
    if (!TakeAsset(b, assetname, f)) return;
    // Every load hands out a fresh copy of the font.
    std::shared_ptr<engine::Font> copy = f ? f->Copy() : nullptr;
    if (copy) engine::Resources::Keep(copy);
    if (callback) callback(copy);
  }));
}

// The bundle name is derived from the asset name: "icon" is looked for as asset "icon" in the
// bundle "dyn_icon".
void KvAssetbundleLoad::LoadDynSprite(std::string assetname, SpriteCallback callback) {
  StartRoutine(AsynLoadAb("dyn_" + assetname, [assetname, callback](std::shared_ptr<AssetBundle> b) {
    std::shared_ptr<engine::Sprite> s;
    if (TakeAsset(b, assetname, s) && callback) callback(s);
  }));
}

void KvAssetbundleLoad::SyncLoadDynSprite(std::string assetname, SpriteCallback callback) {
  SyncLoadAb("dyn_" + assetname, [assetname, callback](std::shared_ptr<AssetBundle> b) {
    std::shared_ptr<engine::Sprite> s;
    if (TakeAsset(b, assetname, s) && callback) callback(s);
  });
}

// Hands over the bundle itself and takes no asset from it, so TakeAsset's rule does not apply
// here: what happens on a failed open is up to AsynLoadAb.
void KvAssetbundleLoad::LoadInstance(std::string abName, BundleCallback loaded) {
  StartRoutine(AsynLoadAb(std::move(abName), std::move(loaded)));
}

void KvAssetbundleLoad::LoadInstance2(std::string abName, BundleCallback loaded) {
  StartRoutine(AsynLoadAb2(std::move(abName), std::move(loaded)));
}

void KvAssetbundleLoad::SyncLoadInstance(std::string abName, BundleCallback loaded) {
  SyncLoadAb(std::move(abName), std::move(loaded));
}

// Gives up the hold that a text load has on its bundle. With a count of 3 in m_bundles, CutRef is
// called and the bundle stays open for the other holders; with a count of 1 the entry is erased
// and the bundle unloaded.
void KvAssetbundleLoad::ReleaseAfterText(const std::string& name, const std::shared_ptr<AssetBundle>& bundle) {
  const std::string key = bundle_names::Normalised(name);
  // The entry may be filed under the normalised name or its lower-case form, so "Cfg" is tried
  // first and then "cfg". For a name already in lower case both passes look up the same key.
  for (const std::string& k : {key, engine::AsciiLower(key)}) {
    auto it = m_bundles.find(k);
    // Comparing the bundle pointer keeps this from releasing a different bundle that is filed
    // under the same key.
    if (it == m_bundles.end() || it->second->m_bundle != bundle) continue;
    if (it->second->m_bundleRef > 1) {
      // Others hold the bundle and may use what they took from it: only this load's own
      // count goes, and the bundle stays open.
      it->second->CutRef();
      return;
    }
    m_bundles.erase(it);
    break;
  }
  // Also reached when neither key matched, so a bundle that m_bundles does not list is closed as
  // well. The entry is erased before this point, so the map does not keep a closed bundle.
  if (bundle) bundle->Unload(true);
}

// Shared end of the text and byte loads; the bundle and the text asset in it go by the same name.
// The bundle is released whether or not the asset was found or built, and only the callback
// depends on `ok`.
void KvAssetbundleLoad::TextLoad(const std::string& name, const std::shared_ptr<AssetBundle>& bundle,
                                 const TextCallback& callback) {
  std::shared_ptr<engine::TextAsset> text;
  bool ok = TakeAsset(bundle, name, text);
  std::optional<std::string> content;
  // Copies the characters out while the bundle is still open, since the release below may unload
  // it together with its assets.
  if (text) content = text->text();
  // Releasing before the callback means that a callback which loads the same name again does not
  // meet this load's count or a bundle about to be closed.
  ReleaseAfterText(name, bundle);
  if (ok && callback) callback(std::move(content));
}

void KvAssetbundleLoad::LoadJson(std::string name, TextCallback callback) {
  StartRoutine(
      AsynLoadAb(name, [this, name, callback](std::shared_ptr<AssetBundle> b) { TextLoad(name, b, callback); }));
}

void KvAssetbundleLoad::SyncLoadJson(std::string name, TextCallback callback) {
  SyncLoadAb(name, [this, name, callback](std::shared_ptr<AssetBundle> b) { TextLoad(name, b, callback); });
}

// Reuses TextLoad with a wrapper that turns the string into bytes, so the bundle is released
// exactly as for text.
void KvAssetbundleLoad::SyncLoadStream(std::string name, BytesCallback callback) {
  SyncLoadAb(name, [this, name, callback](std::shared_ptr<AssetBundle> b) {
    TextLoad(name, b, [callback](std::optional<std::string> bytes) {
      std::optional<std::vector<uint8_t>> list;
      // An empty text asset yields an empty list, while a missing one leaves `list` without a
      // value; "AB" becomes the two bytes 65 and 66.
      if (bytes) list.emplace(bytes->begin(), bytes->end());
      if (callback) callback(std::move(list));
    });
  });
}
