/*
 * Reads materials from JSON and keeps their properties in maps by name. The main colour and
 * texture are ordinary entries, "_Color" and "_MainTex", so the named setters reach them too.
 * Parsing fills a new material step by step and hands it out only when every check has passed, so
 * a caller does not see a half-read one. Getters answer with a default for a name that is not
 * there and do not insert it; setters create the entry.
 */
#include "engine/content/material.h"

#include <nlohmann/json.hpp>

#include "engine/content/texture2d.h"

namespace engine {

namespace {
// Everything is checked before `out` is written, so a refused value leaves it untouched. Alpha
// defaults to 1: [1, 0, 0] becomes (1, 0, 0, 1). Values are not clamped to 0..1.
bool ToColor(const nlohmann::json& j, glm::vec4& out) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
  for (const auto& v : j)
    if (!v.is_number()) return false;
  out = glm::vec4(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f);
  return true;
}
}  // namespace

Material::Material(std::string shader, std::string name) : Asset(std::move(name)), shader_(std::move(shader)) {}

// The maps are copied but the textures in them are shared: setting a property on one material does
// not reach the other, while both draw from the same texture objects. A new property map in the
// class must be added here too.
std::shared_ptr<Material> Material::Copy() const {
  auto m = std::make_shared<Material>(shader_, GetName());
  m->floats_ = floats_;
  m->colors_ = colors_;
  m->textures_ = textures_;
  m->placements_ = placements_;
  return m;
}

std::shared_ptr<Material> Material::Parse(std::string_view text, std::string name, const TextureLookup& textures,
                                          std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "material '" + name + "': " + why;
    return nullptr;
  };
  // The last argument turns exceptions off; bad text then comes back as a discarded value.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
  // The name is copied, not moved, because `fail` still needs it for its messages.
  auto m = std::make_shared<Material>("UI/Default", name);
  if (auto it = j.find("shader"); it != j.end()) {
    if (!it->is_string()) return fail("'shader' must be a string");
    m->shader_ = it->get<std::string>();
  }
  // Returns the reason for a failure, or an empty string when `out` is set. With no lookup
  // function, a texture name counts as not found and the whole material is refused.
  auto texture = [&](const nlohmann::json& v, std::shared_ptr<Texture2D>& out) -> std::string {
    if (!v.is_string()) return "texture names must be strings";
    out = textures ? textures(v.get<std::string>()) : nullptr;
    if (!out) return "no texture '" + v.get<std::string>() + "'";
    return {};
  };
  if (auto it = j.find("color"); it != j.end()) {
    glm::vec4 c;
    if (!ToColor(*it, c)) return fail("'color' must be 3 or 4 numbers");
    m->colors_["_Color"] = c;
  }
  if (auto it = j.find("mainTexture"); it != j.end()) {
    std::shared_ptr<Texture2D> t;
    if (auto e = texture(*it, t); !e.empty()) return fail(e);
    m->textures_["_MainTex"] = t;
  }
  if (auto it = j.find("floats"); it != j.end()) {
    if (!it->is_object()) return fail("'floats' must map names to numbers");
    for (auto p = it->begin(); p != it->end(); ++p) {
      if (!p->is_number()) return fail("'floats' must map names to numbers");
      m->floats_[p.key()] = p->get<float>();
    }
  }
  // Read after "color", so an entry "_Color" in here replaces the value given there.
  if (auto it = j.find("colors"); it != j.end()) {
    if (!it->is_object()) return fail("'colors' must map names to colours");
    for (auto p = it->begin(); p != it->end(); ++p) {
      glm::vec4 c;
      if (!ToColor(*p, c)) return fail("'colors' must map names to colours");
      m->colors_[p.key()] = c;
    }
  }
  // In the same way, a "_MainTex" entry here wins over "mainTexture".
  if (auto it = j.find("textures"); it != j.end()) {
    if (!it->is_object()) return fail("'textures' must map names to texture names");
    for (auto p = it->begin(); p != it->end(); ++p) {
      std::shared_ptr<Texture2D> t;
      if (auto e = texture(*p, t); !e.empty()) return fail(e);
      m->textures_[p.key()] = t;
    }
  }
  // Both keys end in one placement entry: scale [2, 2] with offset [0.5, 0] is stored for
  // "_MainTex" as (2, 2, 0.5, 0).
  for (const char* key : {"mainTextureScale", "mainTextureOffset"}) {
    auto it = j.find(key);
    if (it == j.end()) continue;
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
      return fail(std::string("'") + key + "' must be 2 numbers");
    glm::vec2 v((*it)[0].get<float>(), (*it)[1].get<float>());
    if (std::string_view(key) == "mainTextureScale")
      m->SetMainTextureScale(v);
    else
      m->SetMainTextureOffset(v);
  }
  return m;
}

namespace {
constexpr glm::vec4 kDefaultPlacement{1.0f, 1.0f, 0.0f, 0.0f};
}

glm::vec2 Material::GetTextureOffset(std::string_view name) const {
  auto it = placements_.find(name);
  glm::vec4 p = it == placements_.end() ? kDefaultPlacement : it->second;
  return {p.z, p.w};
}

// The default goes in only when the texture has no entry yet. Setting just the offset therefore
// leaves the scale at 1, 1, and a scale set earlier is kept.
void Material::SetTextureOffset(std::string_view name, const glm::vec2& v) {
  auto [it, added] = placements_.try_emplace(std::string(name), kDefaultPlacement);
  it->second.z = v.x;
  it->second.w = v.y;
}

glm::vec2 Material::GetTextureScale(std::string_view name) const {
  auto it = placements_.find(name);
  glm::vec4 p = it == placements_.end() ? kDefaultPlacement : it->second;
  return {p.x, p.y};
}

void Material::SetTextureScale(std::string_view name, const glm::vec2& v) {
  auto [it, added] = placements_.try_emplace(std::string(name), kDefaultPlacement);
  it->second.x = v.x;
  it->second.y = v.y;
}

// Placements do not count: a texture with only a scale or offset is not a property. A null or
// destroyed texture still counts, though GetTexture returns null for it.
bool Material::HasProperty(std::string_view name) const {
  return floats_.count(name) || colors_.count(name) || textures_.count(name);
}

// An unset name and a stored 0 look the same here; HasProperty tells them apart.
float Material::GetFloat(std::string_view name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view name, float v) { floats_[std::string(name)] = v; }

glm::vec4 Material::GetColor(std::string_view name) const {
  auto it = colors_.find(name);
  return it == colors_.end() ? glm::vec4(1.0f) : it->second;
}

void Material::SetColor(std::string_view name, const glm::vec4& c) { colors_[std::string(name)] = c; }

// A destroyed texture reads as null, but its entry stays in the map and keeps the object's memory
// until it is replaced.
std::shared_ptr<Texture2D> Material::GetTexture(std::string_view name) const {
  auto it = textures_.find(name);
  if (it == textures_.end() || !it->second || it->second->IsDestroyed()) return nullptr;
  return it->second;
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture2D> t) {
  textures_[std::string(name)] = std::move(t);
}

}  // namespace engine
