#include "engine/content/asset_bundle.h"

#include <nlohmann/json.hpp>

#include <mutex>

#include "engine/io/archive.h"

namespace engine {

namespace {

std::mutex& LoadersMutex() {
  static std::mutex m;
  return m;
}

std::map<std::string, AssetBundle::Loader, std::less<>>& Loaders() {
  static std::map<std::string, AssetBundle::Loader, std::less<>> loaders = [] {
    std::map<std::string, AssetBundle::Loader, std::less<>> m;
    m["text"] = [](AssetBundle& bundle, const AssetEntry& entry, std::string& error) -> std::shared_ptr<Asset> {
      std::string bytes;
      if (!bundle.ReadEntry(entry.path, bytes, &error)) return nullptr;
      return std::make_shared<TextAsset>(entry.name, std::move(bytes));
    };
    return m;
  }();
  return loaders;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

AssetBundle::AssetBundle(std::string name, std::unique_ptr<ArchiveReader> archive)
    : Object(std::move(name)), archive_(std::move(archive)) {
  source_ = archive_->source();
}

AssetBundle::~AssetBundle() = default;

void AssetBundle::RegisterLoader(std::string type, Loader loader) {
  std::lock_guard lock(LoadersMutex());
  Loaders()[std::move(type)] = std::move(loader);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, std::string* error) {
  auto archive = ArchiveReader::OpenFile(path, error);
  if (!archive) return nullptr;
  std::string name = path.substr(path.find_last_of('/') + 1);
  return FromArchive(std::move(archive), std::move(name), error);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::string bytes, std::string name, std::string* error) {
  auto archive = ArchiveReader::OpenMemory(std::move(bytes), error);
  if (!archive) return nullptr;
  return FromArchive(std::move(archive), std::move(name), error);
}

std::shared_ptr<AssetBundle> AssetBundle::FromArchive(std::unique_ptr<ArchiveReader> archive, std::string name,
                                                      std::string* error) {
  std::string text, readError;
  if (!archive->Read(kIndexEntry, text, &readError)) {
    SetError(error, "bundle " + archive->source() + " has no index: " + readError);
    return nullptr;
  }
  std::string where = "bundle " + archive->source() + ": index.json";
  nlohmann::json index = nlohmann::json::parse(text, nullptr, false);
  if (index.is_discarded() || !index.is_object() || !index.contains("assets") || !index["assets"].is_array()) {
    SetError(error, where + " is not an object with an \"assets\" array");
    return nullptr;
  }
  std::shared_ptr<AssetBundle> bundle(new AssetBundle(std::move(name), std::move(archive)));
  static const auto kEmpty = std::make_shared<const nlohmann::json>(nlohmann::json::object());
  for (const auto& a : index["assets"]) {
    if (!a.is_object() || !a.contains("name") || !a["name"].is_string() || !a.contains("type") ||
        !a["type"].is_string() || !a.contains("path") || !a["path"].is_string()) {
      SetError(error, where + ": every asset needs string \"name\", \"type\" and \"path\"");
      return nullptr;
    }
    AssetEntry e;
    e.name = a["name"].get<std::string>();
    e.type = a["type"].get<std::string>();
    e.path = a["path"].get<std::string>();
    auto data = a.find("data");
    if (data != a.end() && data->is_object())
      e.data = std::make_shared<const nlohmann::json>(*data);
    else
      e.data = kEmpty;
    bundle->entries_.push_back(std::move(e));
  }
  return bundle;
}

const AssetEntry* AssetBundle::FindEntry(std::string_view name, std::string_view type) const {
  for (const auto& e : entries_)
    if (EqualsNoCase(e.name, name) && (type.empty() || e.type == type)) return &e;
  return nullptr;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  for (const auto& e : entries_) names.push_back(e.name);
  return names;
}

std::shared_ptr<Asset> AssetBundle::LoadAsset(std::string_view name, std::string_view type, std::string* error) {
  if (!archive_) {
    SetError(error, "bundle " + source_ + " is unloaded");
    return nullptr;
  }
  const AssetEntry* e = FindEntry(name, type);
  if (!e) {
    SetError(error, "no asset '" + std::string(name) + "' in bundle " + source_);
    return nullptr;
  }
  size_t index = static_cast<size_t>(e - entries_.data());
  if (auto it = loaded_.find(index); it != loaded_.end() && !it->second->IsDestroyed()) return it->second;
  Loader loader;
  {
    std::lock_guard lock(LoadersMutex());
    auto it = Loaders().find(e->type);
    if (it != Loaders().end()) loader = it->second;
  }
  if (!loader) {
    SetError(error, "no loader for asset type '" + e->type + "' (asset '" + e->name + "' in " + source_ + ")");
    return nullptr;
  }
  std::string why;
  std::shared_ptr<Asset> asset = loader(*this, *e, why);
  if (!asset) {
    SetError(error, "cannot load asset '" + e->name + "' from " + source_ + ": " + why);
    return nullptr;
  }
  loaded_[index] = asset;
  return asset;
}

std::vector<std::shared_ptr<Asset>> AssetBundle::LoadAllAssets(std::string_view type) {
  std::vector<std::shared_ptr<Asset>> out;
  for (const auto& e : entries_)
    if (type.empty() || e.type == type)
      if (auto a = LoadAsset(e.name, e.type)) out.push_back(std::move(a));
  return out;
}

bool AssetBundle::ReadEntry(std::string_view path, std::string& out, std::string* error) const {
  if (!archive_) {
    SetError(error, "bundle " + source_ + " is unloaded");
    return false;
  }
  return archive_->Read(path, out, error);
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  if (unloadAllLoadedObjects)
    for (auto& [index, asset] : loaded_) DestroyAsset(asset.get());
  loaded_.clear();
  archive_.reset();
}

}  // namespace engine
