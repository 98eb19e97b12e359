#pragma once
// Where the rich-text pictures come from: the asset cache's sprite of a bundle, set on the
// picture when it arrives (if the picture still exists then). Which bundle a sprite name
// lives in differs between the components: each has its own rule below.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Image;
class Sprite;
}  // namespace engine

namespace richtext {

// Chat link text: "tex_arm" for names with "Gear", else "tex_emoji" for "emoji", else "tex_item".
std::string ChatBundleFor(std::string_view spriteName);
// Picture-mixed text: "item" first, then "Gear", then "emoji"; "tex_item" otherwise.
std::string PicMixBundleFor(std::string_view spriteName);
// Link sprite text: "tex_emoji" for names with "emoji", else "tex_item" (no gear rule).
std::string LinkSpriteBundleFor(std::string_view spriteName);

// Asks the asset cache for the sprite and sets it on the picture. A sprite the bundle does
// not have leaves the picture empty and logs a warning naming both.
void LoadSpriteInto(engine::Image& picture, const std::string& bundle, const std::string& spriteName);

// How sprites are fetched: the asset cache unless replaced (tests, tools without bundles).
using SpriteLoader = std::function<void(const std::string& bundle, const std::string& name,
                                        std::function<void(std::shared_ptr<engine::Sprite>)> done)>;
void SetSpriteLoader(SpriteLoader loader);

}  // namespace richtext
