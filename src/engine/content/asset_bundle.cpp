/*
 * Opens bundles, which are archives with a JSON index, and turns their entries into assets on
 * demand. The file, memory and async ways in all lead to FromArchive, which checks the index and
 * builds the entry list; Track then lists the bundle among the open ones. LoadAsset finds an
 * entry, picks a loader by its type string and remembers the result, good or bad, under the
 * entry's position in the list. Async opening runs on a worker thread, but its result is published
 * on the main thread. Unload drops the archive, after which loads fail with an error.
 */
#include "engine/content/asset_bundle.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/content/asset_loaders.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/core/ascii.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/io/archive.h"
#include "engine/io/byte_source.h"

namespace engine {

namespace {

// One loader per type string, fixed once built: "text" here, the rest in asset_loaders.cpp.
const std::map<std::string, AssetBundle::Loader, std::less<>>& Loaders() {
  // Built on first use and only read afterwards. A loader returns null and fills `error` when it
  // fails; LoadAsset makes the full message from that.
  static const std::map<std::string, AssetBundle::Loader, std::less<>> loaders = [] {
    std::map<std::string, AssetBundle::Loader, std::less<>> m;
    m["text"] = [](AssetBundle& bundle, const AssetEntry& entry, std::string& error) -> std::shared_ptr<Asset> {
      std::string bytes;
      if (!bundle.ReadEntry(entry.path, bytes, &error)) return nullptr;
      return std::make_shared<TextAsset>(entry.name, std::move(bytes));
    };
    AddBuiltInLoaders([&m](std::string type, AssetBundle::Loader loader) { m[std::move(type)] = std::move(loader); });
    return m;
  }();
  return loaders;
}

void SetError(std::string* error, std::string text) {
  // Callers may pass null when they do not want the reason.
  if (error) *error = std::move(text);
}

// Open bundles, in opening order (main thread only).
std::vector<std::weak_ptr<AssetBundle>>& Open() {
  // Weak references, so being listed here does not keep a bundle alive.
  static std::vector<std::weak_ptr<AssetBundle>> open;
  return open;
}

// Reads bundle files for LoadFromFileAsync, one at a time, off the main thread. Its work
// touches no scene or shell state: it opens the archive and checks the index, then hands
// the result to the main thread.
class BundleWorker {
 public:
  static BundleWorker& Get() {
    static BundleWorker worker;
    return worker;
  }
  void Add(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      // The thread starts with the first job, under the lock, so a program that never loads a
      // bundle asynchronously never has it.
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    cv_.notify_one();
  }
  ~BundleWorker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    cv_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        // Stop is tested before the queue, so jobs still waiting at exit are dropped; one already
        // running is finished, as the destructor joins.
        if (stop_) return;
        // The job is taken out under the lock but run after it is released, so Add does not wait
        // for a bundle to open.
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      try {
        job();
      } catch (const std::exception& e) {
        // A job reports its own failures; this only keeps the thread (and the program) alive.
        Log::Error(std::string("bundle worker: ") + e.what());
      } catch (...) {
        Log::Error("bundle worker: unknown failure");
      }
    }
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  std::thread thread_;
  bool stop_ = false;
};

// "jar:file://<zip>!/<entry>" (or "<zip>!/<entry>", "<zip>!<entry>"): a bundle inside the
// phone package. False for a plain path.
bool SplitPackagePath(const std::string& path, std::string& zipPath, std::string& entry) {
  size_t bang = path.find('!');
  if (bang == std::string::npos) return false;
  zipPath = path.substr(0, bang);
  if (zipPath.rfind("jar:", 0) == 0) zipPath = zipPath.substr(4);
  if (zipPath.rfind("file://", 0) == 0) zipPath = zipPath.substr(7);
  entry = path.substr(bang + 1);
  while (!entry.empty() && entry.front() == '/') entry.erase(0, 1);
  return true;
}

// The phone package stays open once read (opening a zip converts every entry's time).
std::shared_ptr<ArchiveReader> PackageArchive(const std::string& zipPath, std::string* error) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<ArchiveReader>> open;
  // Both the main thread and the bundle worker come here. The lock is held through the opening, so
  // two callers asking for the same package open it once.
  std::lock_guard lock(mutex);
  if (auto it = open.find(zipPath); it != open.end()) return it->second;
  std::shared_ptr<ArchiveReader> reader = ArchiveReader::OpenFile(zipPath, error);
  // Only a success is kept; after a failure the next call tries the file again.
  if (reader) open[zipPath] = reader;
  return reader;
}

// Opens the archive of a bundle file, in a plain folder or inside the phone package.
std::unique_ptr<ArchiveReader> OpenBundleArchive(const std::string& path, std::string& name, std::string* error) {
  std::string zipPath, entry;
  if (SplitPackagePath(path, zipPath, entry)) {
    auto package = PackageArchive(zipPath, error);
    if (!package) return nullptr;
    std::string bytes, why;
    // A bundle within the package is read whole into memory and then opened as an archive of its
    // own.
    if (!package->Read(entry, bytes, &why)) {
      SetError(error, "cannot read bundle " + path + ": " + why);
      return nullptr;
    }
    // The name is what follows the last slash: "ui/menu" gives "menu". With no slash, npos + 1
    // wraps to 0 and the whole entry is the name.
    name = entry.substr(entry.find_last_of('/') + 1);
    auto archive = ArchiveReader::OpenMemory(std::move(bytes), &why);
    if (!archive) SetError(error, "cannot open bundle " + path + ": " + why);
    return archive;
  }
  name = path.substr(path.find_last_of('/') + 1);
  return ArchiveReader::OpenFile(path, error);
}

}  // namespace

// A null request counts as ready, so awaiting it goes straight on instead of reaching the
// condition below, which dereferences it.
bool WaitForBundle::await_ready() const noexcept { return !request || request->IsDone(); }

void WaitForBundle::await_suspend(Routine::Handle h) {
  // The condition holds its own copy of the request, so it does not depend on this awaiter.
  detail::SetWait(h, WaitKind::Condition, 0, [r = request] { return r->IsDone(); });
}

AssetBundle::AssetBundle(std::string name, std::unique_ptr<ArchiveReader> archive)
    : Object(std::move(name)), archive_(std::move(archive)) {
  // A first value; FromArchive replaces it with the path the caller gave, if there was one.
  source_ = archive_->source();
}

AssetBundle::~AssetBundle() = default;

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, std::string* error) {
  std::string name;
  auto archive = OpenBundleArchive(path, name, error);
  if (!archive) return nullptr;
  auto bundle = FromArchive(std::move(archive), std::move(name), error, path);
  // FromArchive gives null for a bad index, and Track ignores null, so no check is needed here.
  Track(bundle);
  return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::string bytes, std::string name, std::string* error) {
  auto archive = ArchiveReader::OpenMemory(std::move(bytes), error);
  if (!archive) return nullptr;
  auto bundle = FromArchive(std::move(archive), std::move(name), error);
  Track(bundle);
  return bundle;
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
  auto request = std::make_shared<AssetBundleCreateRequest>(path);
  // The job shares ownership of the request, so it stays valid even if the caller lets go of it
  // before the file is open.
  BundleWorker::Get().Add([request] {
    std::string error;
    std::shared_ptr<AssetBundle> bundle;
    std::string name;
    // Nothing may escape this thread (it would end the program), and the request must
    // complete either way, or its routine would wait for ever.
    try {
      if (auto archive = OpenBundleArchive(request->path_, name, &error)) {
        bundle = FromArchive(std::move(archive), std::move(name), &error, request->path_);
      }
    } catch (const std::exception& e) {
      bundle.reset();
      error = "cannot open bundle " + request->path_ + ": " + e.what();
    }
    // The result crosses to the main thread here: the list of open bundles and the request's
    // fields are written there, in one piece, so a routine that sees the request done also finds
    // its bundle or its error.
    MainThread::Post([request, bundle = std::move(bundle), error = std::move(error)]() mutable {
      // This must come before the move on the next line, which leaves `bundle` empty.
      Track(bundle);
      request->bundle_ = std::move(bundle);
      if (!request->bundle_) request->error_ = std::move(error);
      request->done_ = true;
    });
  });
  return request;
}

void AssetBundle::Track(const std::shared_ptr<AssetBundle>& bundle) {
  if (!bundle) return;
  auto& open = Open();
  // Entries of bundles that have since been freed are cleared out at each addition, so the list
  // does not grow without end.
  std::erase_if(open, [](const std::weak_ptr<AssetBundle>& w) { return w.expired(); });
  open.push_back(bundle);
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
  std::vector<std::shared_ptr<AssetBundle>> out;
  for (const auto& w : Open())
    if (auto b = w.lock(); b && b->isLoaded()) out.push_back(std::move(b));
  return out;
}

std::shared_ptr<AssetBundle> AssetBundle::FromArchive(std::unique_ptr<ArchiveReader> archive, std::string name,
                                                      std::string* error, std::string source) {
  // Read now, because the archive is moved into the bundle further down and the messages need the
  // source before that.
  if (source.empty()) source = archive->source();
  std::string text, readError;
  if (!archive->Read(kIndexEntry, text, &readError)) {
    SetError(error, "bundle " + source + " has no index: " + readError);
    return nullptr;
  }
  std::string where = "bundle " + source + ": index.json";
  // With exceptions turned off, broken JSON comes back as a discarded value, which the next test
  // reports like any other wrong shape.
  nlohmann::json index = nlohmann::json::parse(text, nullptr, false);
  if (index.is_discarded() || !index.is_object() || !index.contains("assets") || !index["assets"].is_array()) {
    SetError(error, where + " is not an object with an \"assets\" array");
    return nullptr;
  }
  std::shared_ptr<AssetBundle> bundle(new AssetBundle(std::move(name), std::move(archive)));
  bundle->self_ = bundle;
  bundle->source_ = source;
  static const auto kEmpty = std::make_shared<const nlohmann::json>(nlohmann::json::object());
  for (const auto& a : index["assets"]) {
    // One malformed entry refuses the whole bundle; nothing is skipped, so a bundle that opens has
    // every asset its index lists.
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
    // "data" is optional. When it is absent or not an object, the entry shares one empty object,
    // so e.data is never null for loaders.
    if (data != a.end() && data->is_object())
      e.data = std::make_shared<const nlohmann::json>(*data);
    else
      e.data = kEmpty;
    bundle->entries_.push_back(std::move(e));
  }
  return bundle;
}

const AssetEntry* AssetBundle::FindEntry(std::string_view name, std::string_view type) const {
  // The first match in index order wins. Names ignore ASCII case, while types must match exactly;
  // an empty type accepts any.
  for (const auto& e : entries_)
    if (EqualsIgnoringAsciiCase(e.name, name) && (type.empty() || e.type == type)) return &e;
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
  if (!e && type == "texture") {
    // Pictures imported as sprites answer for their texture too.
    if (const AssetEntry* s = FindEntry(name, "sprite")) {
      // The inner call asks for type "sprite", so it cannot come back into this branch. It also
      // caches the sprite, and later requests for the sprite or its texture reuse it.
      auto sprite = std::dynamic_pointer_cast<Sprite>(LoadAsset(s->name, "sprite", error));
      return sprite ? sprite->texture() : nullptr;
    }
  }
  if (!e) {
    SetError(error, "no asset '" + std::string(name) + "' in bundle " + source_);
    return nullptr;
  }
  // The entry's position in entries_ is the key of both loaded_ and failed_, which is why they are
  // emptied whenever entries_ is replaced.
  size_t index = static_cast<size_t>(e - entries_.data());
  // An asset that was destroyed in the meantime does not count as loaded; it goes on to the loader
  // again.
  if (auto it = loaded_.find(index); it != loaded_.end() && !it->second->IsDestroyed()) return it->second;
  if (auto it = failed_.find(index); it != failed_.end()) {
    SetError(error, it->second);
    return nullptr;
  }
  auto loader = Loaders().find(e->type);
  if (loader == Loaders().end()) {
    // Unlike a failed decode, an unknown type is neither logged nor remembered, so each request
    // reports it afresh.
    SetError(error, "no loader for asset type '" + e->type + "' (asset '" + e->name + "' in " + source_ + ")");
    return nullptr;
  }
  std::string why;
  std::shared_ptr<Asset> asset = loader->second(*this, *e, why);
  if (!asset) {
    // Said once, with the file and the decoder's reason: most callers (a template's field, a
    // script) have no word for it, and every later reference gets the remembered failure
    // instead of decoding the broken file again.
    std::string text = "cannot load asset '" + e->name + "' (" + e->path + ") from " + source_ + ": " + why;
    Log::Error("AssetBundle: " + text);
    SetError(error, text);
    failed_[index] = std::move(text);
    return nullptr;
  }
  loaded_[index] = asset;
  return asset;
}

std::vector<std::shared_ptr<Asset>> AssetBundle::LoadAllAssets(std::string_view type) {
  // Assets that fail to load are left out of the result; LoadAsset is given no error string here,
  // so the reason for a failed decode is found in the log.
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

std::shared_ptr<const ByteSource> AssetBundle::EntryBytes(std::string_view path, std::string* error) const {
  if (!archive_) {
    SetError(error, "bundle " + source_ + " is unloaded");
    return nullptr;
  }
  // A source that reads directly from the archive is preferred. Otherwise the entry is read out
  // whole and served from memory.
  if (auto stored = ArchiveReader::StoredEntry(archive_, path)) return stored;
  std::string bytes;
  if (!archive_->Read(path, bytes, error)) return nullptr;
  return MemoryBytes(std::move(bytes));
}

bool AssetBundle::Reopen(const std::string& path, TakenAssets& taken, std::string* error) {
  if (!archive_) {
    SetError(error, "bundle " + source_ + " is unloaded");
    return false;
  }
  std::string name;
  auto archive = OpenBundleArchive(path, name, error);
  if (!archive) return false;
  // Read through a bundle of its own, which checks the index; its parts then move over.
  auto fresh = FromArchive(std::move(archive), std::move(name), error, path);
  // Up to here nothing in this bundle has changed, so a missing file or a bad index leaves it
  // working with its old contents.
  if (!fresh) return false;
  // Each loaded asset goes to the caller paired with its old entry. This has to happen before
  // entries_ is replaced, since the indices refer to the old list.
  for (auto& [index, asset] : loaded_)
    if (index < entries_.size()) taken.emplace_back(entries_[index], std::move(asset));
  loaded_.clear();
  failed_.clear();  // the failures were the old file's
  // Only the archive, entries and source move over. The bundle stays the same object under its own
  // name, so holders and the list of open bundles need no update.
  archive_ = std::move(fresh->archive_);
  entries_ = std::move(fresh->entries_);
  source_ = fresh->source_;
  return true;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  // With false the assets are not destroyed; the bundle merely forgets them, and those who hold
  // them can go on using them.
  if (unloadAllLoadedObjects)
    for (auto& [index, asset] : loaded_) DestroyAsset(asset.get());
  loaded_.clear();
  failed_.clear();
  archive_.reset();
  // Takes this bundle off the open list and clears out any expired entries on the same pass.
  std::erase_if(Open(), [this](const std::weak_ptr<AssetBundle>& w) {
    auto b = w.lock();
    return !b || b.get() == this;
  });
  // The bundle object itself is gone for its holders (their Refs test false).
  DestroyAsset(this);
}

}  // namespace engine
