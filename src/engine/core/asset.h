#pragma once
// Assets: shared objects taken out of asset bundles (textures, sprites, fonts, clips,
// materials, texts, templates, mixers, the bundle manifest). Holders share them through
// std::shared_ptr; a bundle closed "with assets" destroys the ones it handed out, so every
// engine::Ref to them tests false from then on.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/object.h"

namespace engine {

// Each asset class names its type in a bundle index with `static constexpr std::string_view
// kAssetType` ("text", "texture"...), so AssetBundle::LoadAsset<T> can find it by type.
class Asset : public Object {
 public:
  explicit Asset(std::string name = {}) : Object(std::move(name)) {}
  COVE_TYPE_NAME(Asset)
};

// A text or binary file of a bundle ("text" in the bundle index): scripts, JSON, bytes.
class TextAsset : public Asset {
 public:
  COVE_TYPE_NAME(TextAsset)
  static constexpr std::string_view kAssetType = "text";  // its type in a bundle index
  TextAsset(std::string name, std::string bytes) : Asset(std::move(name)), bytes_(std::move(bytes)) {}

  const std::string& text() const { return bytes_; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace engine
