#pragma once
// A material: a shader name, a main colour and texture, and named float, colour and
// texture properties. Read from JSON:
//   { "shader": "UI/Default", "color": [1, 1, 1, 1], "mainTexture": "star_01",
//     "floats": { "_Stencil": 1 }, "colors": { "_TintColor": [1, 0, 0, 1] },
//     "textures": { "_MaskTex": "mask" }, "mainTextureScale": [1, 1], "mainTextureOffset": [0, 0] }
// Texture names are looked up through the caller's resolver (the material's bundle).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/asset.h"

namespace engine {

class Texture2D;

class Material : public Asset, public std::enable_shared_from_this<Material> {
 public:
  COVE_TYPE_NAME(Material)
  static constexpr std::string_view kAssetType = "material";  // its type in a bundle index

  using TextureLookup = std::function<std::shared_ptr<Texture2D>(std::string_view name)>;
  // Null, with the reason, for JSON of another shape or a texture the lookup does not find.
  static std::shared_ptr<Material> Parse(std::string_view json, std::string name, const TextureLookup& textures,
                                         std::string* error);

  explicit Material(std::string shader = "UI/Default", std::string name = {});
  // A copy with the same shader and properties (a fresh object, as `new Material(m)`).
  std::shared_ptr<Material> Copy() const;

  const std::string& shader() const { return shader_; }
  void SetShader(std::string s) { shader_ = std::move(s); }
  glm::vec4 color() const { return GetColor("_Color"); }
  void SetColor(const glm::vec4& c) { SetColor("_Color", c); }
  std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture2D> t) { SetTexture("_MainTex", std::move(t)); }

  // How a texture is laid on the surface: uv × scale + offset (scale 1, 1 and offset 0, 0
  // until set). Renderers repeat the texture where the result leaves 0..1.
  glm::vec2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  void SetMainTextureOffset(const glm::vec2& v) { SetTextureOffset("_MainTex", v); }
  glm::vec2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
  void SetMainTextureScale(const glm::vec2& v) { SetTextureScale("_MainTex", v); }
  glm::vec2 GetTextureOffset(std::string_view name) const;
  void SetTextureOffset(std::string_view name, const glm::vec2& v);
  glm::vec2 GetTextureScale(std::string_view name) const;
  void SetTextureScale(std::string_view name, const glm::vec2& v);

  bool HasProperty(std::string_view name) const;
  float GetFloat(std::string_view name) const;
  void SetFloat(std::string_view name, float v);
  glm::vec4 GetColor(std::string_view name) const;  // white when unset
  void SetColor(std::string_view name, const glm::vec4& c);
  std::shared_ptr<Texture2D> GetTexture(std::string_view name) const;
  void SetTexture(std::string_view name, std::shared_ptr<Texture2D> t);

 private:
  std::string shader_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, glm::vec4, std::less<>> colors_;
  std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> textures_;
  // Per texture: scale in x, y and offset in z, w.
  std::map<std::string, glm::vec4, std::less<>> placements_;
};

}  // namespace engine
