/*
 * Picks bundles by case-sensitive substring tests on the sprite name, and fetches sprites through
 * a replaceable process-wide loader or, while that is empty, the asset cache, with one shared
 * callback for both.
 */
#include "richtext/sprite_source.h"

#include "assets/kv_asset_cache_mgr.h"
#include "engine/content/sprite.h"
#include "engine/core/log.h"
#include "engine/ui/image.h"

namespace richtext {

namespace {

bool Has(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

SpriteLoader& Loader() {
  static SpriteLoader loader;
  return loader;
}

}  // namespace

std::string ChatBundleFor(std::string_view name) {
  if (Has(name, "Gear")) return "tex_arm";
  if (Has(name, "emoji")) return "tex_emoji";
  return "tex_item";
}

// The order decides names that match twice: "itemGear" gives "tex_item" here but "tex_arm" in
// ChatBundleFor.
std::string PicMixBundleFor(std::string_view name) {
  if (Has(name, "item")) return "tex_item";
  if (Has(name, "Gear")) return "tex_arm";
  if (Has(name, "emoji")) return "tex_emoji";
  return "tex_item";
}

std::string LinkSpriteBundleFor(std::string_view name) { return Has(name, "emoji") ? "tex_emoji" : "tex_item"; }

void SetSpriteLoader(SpriteLoader loader) { Loader() = std::move(loader); }

void LoadSpriteInto(engine::Image& picture, const std::string& bundle, const std::string& spriteName) {
  engine::Ref<engine::Image> target(&picture);
  // The callback may run after this function returns, so it holds a Ref and copies of both
  // strings, not the caller's references.
  auto done = [target, bundle, spriteName](std::shared_ptr<engine::Sprite> sprite) {
    if (!sprite) engine::Log::Warningf("rich text: no sprite \"{}\" in the bundle \"{}\"", spriteName, bundle);
    // A null sprite is set too, replacing whatever the picture showed before.
    if (engine::Image* image = target.Get()) image->SetSprite(std::move(sprite));
  };
  if (Loader())
    Loader()(bundle, spriteName, std::move(done));
  else
    KvAssetCacheMgr::Instance().SyncLoadSpriteC(bundle, spriteName, std::move(done));
}

}  // namespace richtext
