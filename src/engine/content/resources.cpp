/*
 * Reads templates, pictures and the layer table from the package's Resources folder, or from the
 * matching entries of a zip. Each read goes through ReadBuiltIn, which checks the name and picks
 * folder or zip; its callers then parse the bytes and log what fails there. One process-wide Store
 * is shared: Load fills and reuses its templates, Keep adds run-time assets, and
 * UnloadUnusedAssets and Clear drop them.
 */
#include "engine/content/resources.h"

#include <map>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>
#include <zip.h>

#include "engine/content/object_template.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/core/asset.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/log.h"
#include "engine/io/files.h"

namespace engine {

namespace {

// Each entry is a strong reference, so UnloadUnusedAssets can read a use count of 1 as "only this
// entry is left". The transparent comparator lets Load look up a string_view without building a
// string.
struct Store {
  std::map<std::string, std::shared_ptr<ObjectTemplate>, std::less<>> templates;
  std::vector<std::shared_ptr<Asset>> kept;
};

Store& S() {
  static Store s;
  return s;
}

bool ReadZipEntry(const std::string& zipPath, const std::string& entry, std::string& out) {
  int err = 0;
  zip_t* z = zip_open(zipPath.c_str(), ZIP_RDONLY, &err);
  if (!z) return false;
  bool ok = false;
  zip_stat_t st;
  // libzip may not know an entry's size, so the valid flag is checked before st.size sets the
  // buffer length. A short read or -1 then differs from that size and fails, and `out` may hold
  // partial bytes.
  if (zip_stat(z, entry.c_str(), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
    if (zip_file_t* f = zip_fopen(z, entry.c_str(), 0)) {
      out.resize(static_cast<size_t>(st.size));
      ok = zip_fread(f, out.data(), st.size) == static_cast<zip_int64_t>(st.size);
      zip_fclose(f);
    }
  }
  zip_close(z);
  return ok;
}

bool IsZipPackage(const Platform& p) { return p.name == "android"; }

}  // namespace

// The "!" form for a zip is for messages; ReadBuiltIn passes archive and entry separately. A
// content path "pkg" gains its slash and gives "pkg/Resources/".
std::string Resources::Root() {
  const Platform& p = Engine::Get().platform();
  if (IsZipPackage(p)) return p.applicationDataPath + "!/assets/Resources/";
  std::string root = p.packageContentPath;
  if (!root.empty() && root.back() != '/') root += '/';
  return root + "Resources/";
}

namespace {

// Reads "Resources/<path><extension>" from the package folder or zip into `out`; `file` names
// it for messages. Built-in resource names come from scripts: relative names that stay in
// Resources/ only.
bool ReadBuiltIn(std::string_view caller, std::string_view path, std::string_view extension, std::string& out,
                 std::string& file, bool required = true) {
  if (std::string why = CheckRelativePath(path); !why.empty()) {
    Log::Errorf("{}: refused the name '{}' ({})", caller, path, why);
    return false;
  }
  const Platform& p = Engine::Get().platform();
  file = Resources::Root() + std::string(path) + std::string(extension);
  bool found = IsZipPackage(p) ? ReadZipEntry(p.applicationDataPath,
                                              "assets/Resources/" + std::string(path) + std::string(extension), out)
                               : ReadFile(file, out);
  if (!found && required) Log::Errorf("{}: no built-in resource {}", caller, file);
  return found;
}

// "UI/Panel" has its slash at index 2, so the cut starts at 3 and gives "Panel"; without a slash
// it starts at 0.
std::string LastSegment(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(path.substr(slash == std::string_view::npos ? 0 : slash + 1));
}

}  // namespace

std::shared_ptr<ObjectTemplate> Resources::Load(std::string_view path) {
  auto& store = S();
  // A destroyed template counts as a miss: the file is read again and the new template replaces it
  // under the same key. Failures are not stored, so a later call tries again.
  if (auto it = store.templates.find(path); it != store.templates.end() && !it->second->IsDestroyed())
    return it->second;
  std::string text, file;
  if (!ReadBuiltIn("Resources.Load", path, ".json", text, file)) return nullptr;
  std::string error;
  auto tmpl = ObjectTemplate::Parse(text, LastSegment(path), &error);
  if (!tmpl) {
    Log::Errorf("Resources.Load: {}: {}", file, error);
    return nullptr;
  }
  store.templates[std::string(path)] = tmpl;
  return tmpl;
}

std::shared_ptr<Sprite> Resources::LoadSprite(std::string_view path) {
  std::string bytes, file, error;
  if (!ReadBuiltIn("Resources.LoadSprite", path, ".png", bytes, file)) return nullptr;
  auto texture = Texture2D::FromImageBytes(bytes, LastSegment(path), &error);
  if (!texture) {
    Log::Errorf("Resources.LoadSprite: {}: {}", file, error);
    return nullptr;
  }
  const Rect whole(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
  auto sprite = Sprite::Create(texture, whole, {0.5f, 0.5f});
  Keep(texture);
  Keep(sprite);
  return sprite;
}

void Resources::LoadDeclaredLayers() {
  std::string text, file;
  std::vector<std::pair<std::string, int>> layers;
  if (ReadBuiltIn("Resources.LoadDeclaredLayers", kLayersFile, ".json", text, file, false)) {
    std::string why = ParseDeclaredLayers(text, layers);
    if (why.empty() && !Layers::SetDeclared(layers, &why)) layers.clear();
    if (!why.empty()) {
      Log::Errorf("Resources: {}: {}; the game's own layers are not declared", file, why);
      layers.clear();
    }
  }
  // Runs on every path, so a missing or broken file puts an empty list in place of layers declared
  // earlier.
  Layers::SetDeclared(layers);
}

std::string Resources::ParseDeclaredLayers(std::string_view text, std::vector<std::pair<std::string, int>>& out) {
  out.clear();
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return "an object of layer names and numbers is expected";
  for (const auto& [name, number] : j.items()) {
    if (!number.is_number_integer()) return "layer '" + name + "': a whole number is expected";
    // An unsigned number too large for int64_t turns negative here and is refused by the range
    // check. On an error `out` keeps the layers read so far, which is why LoadDeclaredLayers
    // clears its list.
    const auto n = number.get<int64_t>();
    if (n < 0 || n >= Layers::kCount)
      return "layer '" + name + "': " + std::to_string(n) + " is not a layer number (0 to 31)";
    out.emplace_back(name, static_cast<int>(n));
  }
  return Layers::CheckDeclared(out);
}

void Resources::Keep(std::shared_ptr<Asset> asset) {
  if (asset) S().kept.push_back(std::move(asset));
}

size_t Resources::UnloadUnusedAssets() {
  auto& store = S();
  size_t n = 0;
  for (auto it = store.templates.begin(); it != store.templates.end();) {
    if (it->second.use_count() == 1) {
      it = store.templates.erase(it);
      ++n;
    } else {
      ++it;
    }
  }
  // A destroyed asset is dropped even while others hold it. A texture whose kept sprite is still
  // alive has at least two holders, so it stays.
  n +=
      std::erase_if(store.kept, [](const std::shared_ptr<Asset>& a) { return a.use_count() == 1 || a->IsDestroyed(); });
  return n;
}

void Resources::Clear() {
  S().templates.clear();
  S().kept.clear();
}

}  // namespace engine
