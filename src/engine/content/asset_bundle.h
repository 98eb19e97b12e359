#pragma once
// Asset bundles: zip archives whose entry "index.json" lists the assets,
//   {"assets": [{"name": "Main.lua", "type": "text", "path": "Main.lua", "data": {...}}, ...]}
// with a type string and a JSON object of type data per asset (sprite rectangle, font
// size...). Each asset type has a loader, registered by type string; assets are shared:
// taking the same asset twice gives the same object. The archive stays open while the
// bundle is loaded.
//
// Built-in types: "text", "texture" (a picture file), "sprite" (data: "rect" [x, y, w, h]
// in pixels from the lower-left corner, "pivot" [x, y] normalised, "pixelsPerUnit",
// "texture" the name of a texture asset; without one, the picture at the sprite's own path),
// "font" (a font file; data: "size", "face"), "audio" (a sound file), "material", "mixer",
// "template" and "manifest" (JSON; see their classes).
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class ArchiveReader;
class ByteSource;
class AssetBundle;
class AssetBundleCreateRequest;

// co_await in a routine: resumes once an asynchronous open has completed
//   auto req = AssetBundle::LoadFromFileAsync(path);
//   co_await AssetBundle::Wait(req);
//   if (req->assetBundle()) ...
struct WaitForBundle {
  std::shared_ptr<AssetBundleCreateRequest> request;
  bool await_ready() const noexcept;
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

struct AssetEntry {
  std::string name;                            // what LoadAsset asks for ("Main.lua")
  std::string type;                            // "text", "texture", "sprite", ...
  std::string path;                            // entry of the archive holding its bytes
  std::shared_ptr<const nlohmann::json> data;  // type data; an empty object when none
};

class AssetBundle : public Object {
 public:
  COVE_TYPE_NAME(AssetBundle)

  static constexpr std::string_view kIndexEntry = "index.json";

  // Null, with the reason in `error`, when the file is missing, not an archive, or has no
  // readable index.
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, std::string* error = nullptr);
  static std::shared_ptr<AssetBundle> LoadFromMemory(std::string bytes, std::string name, std::string* error = nullptr);
  // Opens over frames: the file is read and its index checked on a worker thread, and the
  // request completes on the main thread in a later frame (never within this call). A
  // failed open completes too, without a bundle and with the reason.
  static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);
  // The awaiter of a request: co_await AssetBundle::Wait(request).
  static WaitForBundle Wait(std::shared_ptr<AssetBundleCreateRequest> request) {
    return WaitForBundle{std::move(request)};
  }
  // Every bundle open right now, in the order they were opened.
  static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
  ~AssetBundle() override;

  // Makes an asset of one type from its entry. Returns null with `error` set on failure.
  using Loader =
      std::function<std::shared_ptr<Asset>(AssetBundle& bundle, const AssetEntry& entry, std::string& error)>;

  bool isLoaded() const { return archive_ != nullptr; }
  // The shared pointer this bundle lives in (loaders hand it to what they build).
  std::shared_ptr<AssetBundle> shared() const { return self_.lock(); }
  const std::string& source() const { return source_; }
  const std::vector<AssetEntry>& entries() const { return entries_; }
  // Asset names compare without regard to ASCII case; an empty type matches any type.
  const AssetEntry* FindEntry(std::string_view name, std::string_view type = {}) const;
  bool Contains(std::string_view name) const { return FindEntry(name) != nullptr; }
  std::vector<std::string> GetAllAssetNames() const;

  // The shared asset, loaded on first use; null (reason in `error`) when missing or broken,
  // or after Unload. A "texture" asked for by the name of a sprite gives the sprite's texture.
  // A broken asset is logged once (asset, entry, bundle and the decoder's reason) and its
  // failure remembered: later calls give the same reason without reading it again.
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
  // An entry's bytes for reading at any offset: in place when the archive stores the entry
  // as it is (the source keeps the archive open), else read out whole. Null, with the
  // reason, when the entry cannot be read.
  std::shared_ptr<const ByteSource> EntryBytes(std::string_view path, std::string* error = nullptr) const;

  // Closes the archive. With `unloadAllLoadedObjects`, every asset taken from it is
  // destroyed (its Refs test false); without, holders keep using what they took.
  void Unload(bool unloadAllLoadedObjects);

  // The same bundle, rebuilt: from now on its index and assets come from the file at `path`,
  // so whoever holds the bundle takes the new assets. The assets taken so far are let go to
  // their holders (as Unload(false) does) and handed to `taken` with the entries they were
  // made from, so that their users can be given the new ones of the same name and type.
  // False, with the reason, and the bundle unchanged, when it is unloaded or the file cannot
  // be opened as a bundle.
  using TakenAssets = std::vector<std::pair<AssetEntry, std::shared_ptr<Asset>>>;
  bool Reopen(const std::string& path, TakenAssets& taken, std::string* error = nullptr);

 private:
  AssetBundle(std::string name, std::unique_ptr<ArchiveReader> archive);
  // `source` names the bundle in messages (the archive's own source when empty).
  static std::shared_ptr<AssetBundle> FromArchive(std::unique_ptr<ArchiveReader> archive, std::string name,
                                                  std::string* error, std::string source = {});

  static void Track(const std::shared_ptr<AssetBundle>& bundle);
  friend class AssetBundleCreateRequest;

  std::weak_ptr<AssetBundle> self_;
  std::shared_ptr<const ArchiveReader> archive_;
  std::string source_;
  std::vector<AssetEntry> entries_;
  std::map<size_t, std::shared_ptr<Asset>> loaded_;  // entry index -> shared asset
  std::map<size_t, std::string> failed_;             // entry index -> why its load failed
};

// The pending result of LoadFromFileAsync. Main thread only.
class AssetBundleCreateRequest {
 public:
  explicit AssetBundleCreateRequest(std::string path) : path_(std::move(path)) {}
  bool IsDone() const { return done_; }
  // The opened bundle once done; null while pending or when the open failed.
  const std::shared_ptr<AssetBundle>& assetBundle() const { return bundle_; }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  friend class AssetBundle;
  std::string path_;
  bool done_ = false;
  std::shared_ptr<AssetBundle> bundle_;
  std::string error_;
};

}  // namespace engine
