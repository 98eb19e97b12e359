/*
 * Turns the entries of a bundle's index into assets, with one loader per type string, registered
 * at the end. A loader gets the entry's bytes from the bundle, read out or as a byte source, and
 * hands them to the asset class's own parser or decoder; failure is a null result. Sprites go back
 * through the bundle for their picture, so several can share one texture. Materials and templates
 * name other assets, which a resolver finds among the open bundles.
 */
#include "engine/content/asset_loaders.h"

#include <nlohmann/json.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/content/bundle_manifest.h"
#include "engine/core/field_traits.h"
#include "engine/content/font.h"
#include "engine/content/material.h"
#include "engine/content/object_template.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"

namespace engine {

namespace {

using nlohmann::json;

// Asset references of templates: a name is looked up in the template's own bundle first,
// then in every open bundle (its dependencies are open before it, as the loader ensures);
// {"bundle": name, "asset": name} names the bundle.
class BundleResolver : public AssetResolver {
 public:
  explicit BundleResolver(std::weak_ptr<AssetBundle> home) : home_(std::move(home)) {}
  std::shared_ptr<Object> Resolve(std::string_view type, const json& ref) const override {
    if (ref.is_string()) {
      std::string name = ref.get<std::string>();
      // The first bundle that lists the name decides: when its asset fails to load, that null is
      // the answer and no later bundle is tried. A sprite's name also counts for a texture, since
      // LoadAsset then gives the sprite's texture.
      if (auto home = home_.lock(); home && home->isLoaded())
        if (home->FindEntry(name, type) || (type == "texture" && home->FindEntry(name, "sprite")))
          return home->LoadAsset(name, type);
      // Bundles come in the order they were opened, so of two that list the same name the earlier
      // one wins.
      for (auto& b : AssetBundle::GetAllLoadedAssetBundles())
        if (b->FindEntry(name, type) || (type == "texture" && b->FindEntry(name, "sprite")))
          return b->LoadAsset(name, type);
      return nullptr;
    }
    if (!ref.is_object() || !ref.contains("bundle") || !ref["bundle"].is_string() || !ref.contains("asset") ||
        !ref["asset"].is_string())
      return nullptr;
    std::string bundle = ref["bundle"].get<std::string>();
    for (auto& b : AssetBundle::GetAllLoadedAssetBundles())
      if (b->GetName() == bundle) return b->LoadAsset(ref["asset"].get<std::string>(), type);
    return nullptr;
  }

 private:
  // Weak, because the bundle holds its loaded templates and a template is given this resolver: a
  // strong pointer could close a ring in which neither is freed.
  std::weak_ptr<AssetBundle> home_;
};

std::shared_ptr<AssetBundle> Self(AssetBundle& b) { return b.shared(); }

// Wants exactly n numbers. A bad element stops it with the earlier ones already written ([1, 2,
// "x", 4] overwrites two), so callers must give up on false and not fall back on the defaults they
// put in `out`.
bool Numbers(const json& j, size_t n, float* out) {
  if (!j.is_array() || j.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}

std::shared_ptr<Asset> LoadTexture(AssetBundle& b, const AssetEntry& e, std::string& error) {
  std::string bytes;
  if (!b.ReadEntry(e.path, bytes, &error)) return nullptr;
  return Texture2D::FromImageBytes(bytes, e.name, &error);
}

std::shared_ptr<Asset> LoadSprite(AssetBundle& b, const AssetEntry& e, std::string& error) {
  const json& d = *e.data;
  std::shared_ptr<Texture2D> tex;
  if (auto t = d.find("texture"); t != d.end()) {
    if (!t->is_string()) {
      error = "sprite data 'texture' must be a texture name";
      return nullptr;
    }
    tex = b.LoadAsset<Texture2D>(t->get<std::string>(), &error);
  } else {
    // A texture entry of the same picture is shared; else the sprite decodes its own.
    for (const AssetEntry& other : b.entries())
      if (other.type == "texture" && other.path == e.path) {
        tex = b.LoadAsset<Texture2D>(other.name, &error);
        break;
      }
    // Also reached when the shared texture entry was found but failed to load.
    if (!tex) tex = std::dynamic_pointer_cast<Texture2D>(LoadTexture(b, e, error));
  }
  if (!tex) return nullptr;
  // Without a "rect" the sprite covers the whole picture: [0, 0, 256, 128] for a texture of 256 by
  // 128.
  float r[4] = {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
  float p[2] = {0.5f, 0.5f};
  if (d.contains("rect") && !Numbers(d["rect"], 4, r)) {
    error = "sprite data 'rect' must be [x, y, width, height]";
    return nullptr;
  }
  if (d.contains("pivot") && !Numbers(d["pivot"], 2, p)) {
    error = "sprite data 'pivot' must be [x, y]";
    return nullptr;
  }
  float ppu = 100;
  // A value that is not a number is ignored and leaves 100, whereas a malformed rect, pivot or
  // border fails the sprite.
  if (auto it = d.find("pixelsPerUnit"); it != d.end() && it->is_number()) ppu = it->get<float>();
  float border[4] = {0, 0, 0, 0};
  if (d.contains("border") && !Numbers(d["border"], 4, border)) {
    error = "sprite data 'border' must be [left, bottom, right, top]";
    return nullptr;
  }
  auto sprite = Sprite::Create(tex, Rect(r[0], r[1], r[2], r[3]), {p[0], p[1]}, ppu);
  if (!sprite) {
    error = "sprite rect lies outside its texture";
    return nullptr;
  }
  sprite->SetName(e.name);
  sprite->SetBorder({border[0], border[1], border[2], border[3]});
  return sprite;
}

// A font stored as it is in the bundle is read in place (mapped), never whole.
std::shared_ptr<Asset> LoadFont(AssetBundle& b, const AssetEntry& e, std::string& error) {
  auto bytes = b.EntryBytes(e.path, &error);
  if (!bytes) return nullptr;
  int size = e.data->value("size", 16);
  int face = e.data->value("face", 0);
  return Font::FromSource(std::move(bytes), e.name, size, &error, face);
}

std::shared_ptr<Asset> LoadAudio(AssetBundle& b, const AssetEntry& e, std::string& error) {
  auto file = b.EntryBytes(e.path, &error);
  return file ? AudioClip::Load(std::move(file), e.name, &error) : nullptr;
}

std::shared_ptr<Asset> LoadMaterial(AssetBundle& b, const AssetEntry& e, std::string& error) {
  std::string text;
  if (!b.ReadEntry(e.path, text, &error)) return nullptr;
  // The resolver lives in this stack frame and the callback borrows it, so textures must be looked
  // up before Parse returns.
  BundleResolver resolver(Self(b));
  return Material::Parse(
      text, e.name,
      [&](std::string_view name) {
        return std::dynamic_pointer_cast<Texture2D>(resolver.Resolve("texture", json(std::string(name))));
      },
      &error);
}

std::shared_ptr<Asset> LoadTemplate(AssetBundle& b, const AssetEntry& e, std::string& error) {
  std::string text;
  if (!b.ReadEntry(e.path, text, &error)) return nullptr;
  auto t = ObjectTemplate::Parse(text, e.name, &error);
  // Shared, unlike the material's resolver, so that the template can still look up names after
  // this function has returned.
  if (t) t->SetResolver(std::make_shared<BundleResolver>(Self(b)));
  return t;
}

std::shared_ptr<Asset> LoadMixer(AssetBundle& b, const AssetEntry& e, std::string& error) {
  std::string text;
  if (!b.ReadEntry(e.path, text, &error)) return nullptr;
  return AudioMixer::Parse(text, e.name, &error);
}

std::shared_ptr<Asset> LoadManifest(AssetBundle& b, const AssetEntry& e, std::string& error) {
  std::string text;
  if (!b.ReadEntry(e.path, text, &error)) return nullptr;
  auto m = AssetBundleManifest::Parse(text, &error);
  if (m) m->SetName(e.name);
  return m;
}

}  // namespace

// The strings are matched against the "type" of index entries, so renaming one makes existing
// bundles' entries of that type unloadable.
void AddBuiltInLoaders(const std::function<void(std::string, AssetBundle::Loader)>& add) {
  add("texture", LoadTexture);
  add("sprite", LoadSprite);
  add("font", LoadFont);
  add("audio", LoadAudio);
  add("material", LoadMaterial);
  add("template", LoadTemplate);
  add("mixer", LoadMixer);
  add("manifest", LoadManifest);
}

}  // namespace engine
