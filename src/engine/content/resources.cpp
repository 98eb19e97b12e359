#include "engine/content/resources.h"

#include <map>
#include <mutex>
#include <vector>

#include <zip.h>

#include "engine/content/object_template.h"
#include "engine/core/asset.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/files.h"

namespace engine {

namespace {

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

std::string Resources::Root() {
  const Platform& p = Engine::Get().platform();
  if (IsZipPackage(p)) return p.applicationDataPath + "!/assets/Resources/";
  std::string root = p.packageContentPath;
  if (!root.empty() && root.back() != '/') root += '/';
  return root + "Resources/";
}

std::shared_ptr<ObjectTemplate> Resources::Load(std::string_view path) {
  auto& store = S();
  if (auto it = store.templates.find(path); it != store.templates.end() && !it->second->IsDestroyed()) return it->second;
  // Built-in resource names come from scripts: relative names that stay in Resources/ only.
  if (std::string why = CheckRelativePath(path); !why.empty()) {
    Log::Errorf("Resources.Load: refused the name '{}' ({})", path, why);
    return nullptr;
  }
  const Platform& p = Engine::Get().platform();
  std::string file = Root() + std::string(path) + ".json";
  std::string text;
  bool found = IsZipPackage(p) ? ReadZipEntry(p.applicationDataPath, "assets/Resources/" + std::string(path) + ".json", text)
                               : ReadFile(file, text);
  if (!found) {
    Log::Errorf("Resources.Load: no built-in resource {}", file);
    return nullptr;
  }
  std::string error;
  std::string name(path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1));
  auto tmpl = ObjectTemplate::Parse(text, std::move(name), &error);
  if (!tmpl) {
    Log::Errorf("Resources.Load: {}: {}", file, error);
    return nullptr;
  }
  store.templates[std::string(path)] = tmpl;
  return tmpl;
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
  n += std::erase_if(store.kept, [](const std::shared_ptr<Asset>& a) { return a.use_count() == 1 || a->IsDestroyed(); });
  return n;
}

void Resources::Clear() {
  S().templates.clear();
  S().kept.clear();
}

}  // namespace engine
