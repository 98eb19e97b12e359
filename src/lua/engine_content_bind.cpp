// The engine's content folder for the scripts: textures, sprites, fonts, materials, object
// templates and asset bundles. What is not a plain member here converts.
#include <memory>
#include <string>

#include "engine/content/asset_bundle.h"
#include "engine/content/font.h"
#include "engine/content/material.h"
#include "engine/content/object_template.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "lua/binder.h"

namespace lua::bind {

namespace {

using namespace engine;

// (x, y, width, height) of the sprite's rectangle on its texture.
glm::vec4 SpriteRect(Sprite& s) { return {s.rect().x, s.rect().y, s.rect().width, s.rect().height}; }

// The C++ default arguments, which scripts leave out: no parent, any type of asset.
SceneObject* Instantiate(ObjectTemplate& t) { return t.Instantiate(); }
std::shared_ptr<Asset> LoadAsset(AssetBundle& b, std::string name) { return b.LoadAsset(name); }

}  // namespace

void EngineContent(State& s) {
  Class<Texture2D>(s, "Texture2D")
      .Base<Asset>("Asset")
      .Property<&Texture2D::width>("width")
      .Property<&Texture2D::height>("height");
  Class<Sprite>(s, "Sprite")
      .Base<Asset>("Asset")
      .Property<&Sprite::texture>("texture")
      .Property<&Sprite::pivot>("pivot")
      .Property<&SpriteRect>("rect");
  Class<Font>(s, "Font").Base<Asset>("Asset").Property<&Font::fontSize>("fontSize");
  Class<Material>(s, "Material")
      .Base<Asset>("Asset")
      .Property<&Material::shader>("shader")
      .Property<&Material::color, Pick<void(const glm::vec4&)>(&Material::SetColor)>("color")
      .Property<&Material::mainTexture, &Material::SetMainTexture>("mainTexture")
      .Property<&Material::mainTextureOffset, &Material::SetMainTextureOffset>("mainTextureOffset")
      .Property<&Material::mainTextureScale, &Material::SetMainTextureScale>("mainTextureScale")
      .Method<&Material::GetFloat>("GetFloat")
      .Method<&Material::SetFloat>("SetFloat")
      .Method<&Material::GetColor>("GetColor")
      .Method<Pick<void(std::string_view, const glm::vec4&)>(&Material::SetColor)>("SetColor");
  Class<ObjectTemplate>(s, "ObjectTemplate")
      .Base<Asset>("Asset")
      .Method<&Instantiate>("Instantiate")
      .Method<&ObjectTemplate::Instantiate>("Instantiate");
  Class<AssetBundle>(s, "AssetBundle")
      .Base<Object>("Object")
      .Method<&LoadAsset>("LoadAsset")
      .Method<&AssetBundle::GetAllAssetNames>("GetAllAssetNames")
      .Method<&AssetBundle::Contains>("Contains")
      .Method<&AssetBundle::Unload>("Unload");
}

}  // namespace lua::bind
