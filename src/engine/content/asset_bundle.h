#pragma once
// Asset bundles: zip archives whose entry "index.json" lists the assets,
//   {"assets": [{"name": "Main.lua", "type": "text", "path": "Main.lua", "data": {...}}, ...]}
// with a type string and a JSON object of type data per asset (sprite rectangle, font
// size...). Each asset type has a loader, registered by type string; assets are shared:
// taking the same asset twice gives the same object. The archive stays open while the
// bundle is loaded.
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/asset.h"
#include "engine/core/object.h"

namespace engine {

class ArchiveReader;

struct AssetEntry {
  std::string name;  // what LoadAsset asks for ("Main.lua")
  std::string type;  // "text", "texture", "sprite", ...
  std::string path;  // entry of the archive holding its bytes
  std::shared_ptr<const nlohmann::json> data;  // type data; an empty object when none
};

class AssetBundle : public Object {
 public:
  COVE_TYPE_NAME(AssetBundle)

  static constexpr std::string_view kIndexEntry = "index.json";

  // Null, with the reason in `error`, when the file is missing, not an archive, or has no
  // readable index.
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, std::string* error = nullptr);
  static std::shared_ptr<AssetBundle> LoadFromMemory(std::string bytes, std::string name,
                                                     std::string* error = nullptr);
  ~AssetBundle() override;

  // Makes an asset of one type from its entry. Returns null with `error` set on failure.
  using Loader = std::function<std::shared_ptr<Asset>(AssetBundle& bundle, const AssetEntry& entry, std::string& error)>;
  // One loader per type string; registering a type again replaces its loader. "text" is
  // built in. Register before bundles are opened (not safe against concurrent loads).
  static void RegisterLoader(std::string type, Loader loader);

  bool isLoaded() const { return archive_ != nullptr; }
  const std::string& source() const { return source_; }
  const std::vector<AssetEntry>& entries() const { return entries_; }
  // Asset names compare without regard to ASCII case; an empty type matches any type.
  const AssetEntry* FindEntry(std::string_view name, std::string_view type = {}) const;
  bool Contains(std::string_view name) const { return FindEntry(name) != nullptr; }
  std::vector<std::string> GetAllAssetNames() const;

  // The shared asset, loaded on first use; null (reason in `error`) when missing or broken,
  // or after Unload.
  std::shared_ptr<Asset> LoadAsset(std::string_view name, std::string_view type = {}, std::string* error = nullptr);
  template <class T>
  std::shared_ptr<T> LoadAsset(std::string_view name, std::string* error = nullptr) {
    std::string_view type;
    if constexpr (requires { T::kAssetType; }) type = T::kAssetType;
    return std::dynamic_pointer_cast<T>(LoadAsset(name, type, error));
  }
  std::vector<std::shared_ptr<Asset>> LoadAllAssets(std::string_view type = {});

  // Raw bytes of an archive entry, for loaders.
  bool ReadEntry(std::string_view path, std::string& out, std::string* error = nullptr) const;

  // Closes the archive. With `unloadAllLoadedObjects`, every asset taken from it is
  // destroyed (its Refs test false); without, holders keep using what they took.
  void Unload(bool unloadAllLoadedObjects);

 private:
  AssetBundle(std::string name, std::unique_ptr<ArchiveReader> archive);
  static std::shared_ptr<AssetBundle> FromArchive(std::unique_ptr<ArchiveReader> archive, std::string name,
                                                  std::string* error);

  std::unique_ptr<ArchiveReader> archive_;
  std::string source_;
  std::vector<AssetEntry> entries_;
  std::map<size_t, std::shared_ptr<Asset>> loaded_;  // entry index -> shared asset
};

}  // namespace engine
