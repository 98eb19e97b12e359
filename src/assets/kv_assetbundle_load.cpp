// The bundle loader, bundles as units: finding bundle files, the manifest, opening bundles
// with their dependencies now or over frames, their counted records, releases and the
// sweep of the deferred table. Typed loads and loose files are in the files beside it.
#include "assets/kv_assetbundle_load.h"

#include <algorithm>
#include <climits>

#include "assets/bundle_files.h"
#include "assets/bundle_names.h"
#include "engine/core/ascii.h"
#include "engine/core/log.h"
#include "framework/app_const.h"
#include "framework/encrypt_util.h"
#include "framework/my_debugger.h"
#include "framework/util.h"

using engine::AssetBundle;
using Tessel::MyDebugger;
using Tessel::Util;

namespace {

using bundle_files::FileExists;
using bundle_files::IsAndroid;
using bundle_files::SafeRelative;
using bundle_names::EndsWith;
using bundle_names::kExt;

// Returns the name up to its first dot, or the whole name when it has no dot, because substr takes
// npos as "to the end". "icons.hd.assetbundle" gives "icons".
std::string FirstPiece(const std::string& s) { return s.substr(0, s.find('.')); }

// The error reports of the loader: the diagnostic logger discards its input, so the same
// text also goes to the engine log, where it can be seen.
void ReportError(const std::string& text) {
  MyDebugger::LogError("{0}", text);
  engine::Log::Error(text);
}

// Fills in the first "{0}" only. The pattern is taken by value, so the edit works on a copy, and a
// pattern without the mark comes back unchanged.
std::string Format1(std::string pattern, const std::string& arg) {
  size_t at = pattern.find("{0}");
  if (at != std::string::npos) pattern.replace(at, 3, arg);
  return pattern;
}

}  // namespace

void KvAssetbundleLoad::OnCreate() {
  ComponentSingleton<KvAssetbundleLoad>::OnCreate();
  SetCurrent(this);
}

// Clears the current loader only while it is still this one, so a loader set in the meantime stays
// in place.
void KvAssetbundleLoad::OnDestroy() {
  if (Current() == this) SetCurrent(nullptr);
}

// Closes the bundles of both tables whatever their counts are. Dropping manifest_ matters as much
// as closing the bundles: Initialize returns at once while it is set, so new content would
// otherwise never be read.
void KvAssetbundleLoad::ForgetBundles() {
  for (BundleTable* table : {&m_bundles, &m_delABList}) {
    for (auto& [name, record] : *table)
      if (record) record->Unload(false);
    table->clear();
  }
  if (manifestBundle_) manifestBundle_->Unload(false);
  manifestBundle_.reset();
  manifest_.reset();
}

std::string KvAssetbundleLoad::StreamingAssetsPath() { return bundle_names::StreamingAssetsPath(); }

// rfind with position 0 tests the start of the name only: "tex_hero" is a texture, while
// "my_tex_hero" falls through to eOther.
eAssetType KvAssetbundleLoad::TypeOfName(const std::string& name) {
  if (name.rfind("tex_", 0) == 0) return eAssetType::eTexture;
  if (name.rfind("dyn_", 0) == 0) return eAssetType::eDynTexture;
  if (name.rfind("font_", 0) == 0) return eAssetType::eFont;
  return eAssetType::eOther;
}

// On disk the first piece of a bundle name is stored encrypted, so the name is translated before
// the folders are searched.
std::optional<std::string> KvAssetbundleLoad::LocateBundleFile(const std::string& abname) const {
  std::string piece = FirstPiece(abname);
  std::string file = abname;
  // An empty piece, from a name that starts with a dot, would match at every position and the loop
  // below would never end.
  if (!piece.empty()) {
    std::string enc = Tessel::EncryptUtil::EncryptDES(piece, Tessel::AppConst::password);
    // Replaces every occurrence of the piece, not just the leading one: with the piece "a", both
    // a's of "a.assetbundle" change. The search resumes behind the inserted text, so encrypted
    // text that happens to contain the piece is not encrypted again.
    for (size_t at = file.find(piece); at != std::string::npos; at = file.find(piece, at + enc.size()))
      file.replace(at, piece.size(), enc);
  }
  // Tested after the replacement, because this final text is what gets appended to the folders.
  if (!SafeRelative(file)) {
    engine::Log::Errorf("KvAssetbundleLoad: refused the bundle name '{}' (it would leave the content folders)", abname);
    return std::nullopt;
  }
  // The data directory comes first, so a file there hides the one of the same name in the package.
  std::string data = Util::DataPath() + file;
  if (FileExists(data)) return data;
  // Returned without an existence test on android; a missing file shows up only when the open
  // fails.
  if (IsAndroid()) return StreamingAssetsPath() + "/" + file;
  std::string package = Util::AppContentPath() + file;
  if (FileExists(package)) return package;
  return std::nullopt;
}

std::shared_ptr<AssetBundle> KvAssetbundleLoad::OpenBundleFile(const std::string& path) const {
  std::string error;
  auto bundle = bundle_files::OpenBundle(path, &error);
  if (!bundle) engine::Log::Error("AssetBundle: " + error);
  return bundle;
}

// The action runs only when this call installs the manifest. A call made while one is loaded, or
// one that fails, ends without running it.
engine::Routine KvAssetbundleLoad::Initialize(Action action) {
  if (manifest_) co_return;
  std::string path = Util::DataPath() + "StreamingAssets";
  engine::Log::Info("uri:" + path);
  if (!FileExists(path)) {
    if (IsAndroid()) {
      path = StreamingAssetsPath() + "/StreamingAssets";
      engine::Log::Info("real uri:" + path);
      engine::Log::Info("streamingAssetsPath uri:" + StreamingAssetsPath());
    } else {
      path = Util::AppContentPath() + "StreamingAssets";
    }
  }
  std::string error;
  auto bundle = bundle_files::OpenBundle(path, &error);
  if (!bundle) {
    engine::Log::Error("KvAssetbundleLoad.Initialize: cannot open the bundle manifest: " + error);
    co_return;
  }
  auto manifest = bundle->LoadAsset<engine::AssetBundleManifest>(engine::AssetBundleManifest::kAssetName, &error);
  if (!manifest) {
    engine::Log::Error("KvAssetbundleLoad.Initialize: no bundle manifest in " + path + ": " + error);
    // Nothing has been handed out from this bundle yet, so it can be closed together with its
    // assets.
    bundle->Unload(true);
    co_return;
  }
  for (const std::string& cycle : manifest->Cycles())
    engine::Log::Errorf(
        "KvAssetbundleLoad.Initialize: the bundle manifest has a dependency cycle ({}); "
        "these bundles are not loaded",
        cycle);
  // Both members are set only once the bundle and its manifest are in hand, so a failed attempt
  // leaves manifest_ null and Initialize can be called again.
  manifestBundle_ = std::move(bundle);  // stays open for the life of the program
  manifest_ = std::move(manifest);
  if (action) action();
}

// Without a manifest the list is empty after the error line, so a load goes on with the bundle
// alone.
std::vector<std::string> KvAssetbundleLoad::Dependencies(const std::string& name) {
  if (!manifest_) {
    engine::Log::Error("Please initialize AssetBundleManifest by calling KvAssetbundleLoad.Initialize() first");
    return {};
  }
  std::vector<std::string> deps = manifest_->GetAllDependencies(name);
  // Variants are applied before the cycle filter, so the filter tests the names that would really
  // be loaded.
  for (auto& d : deps) d = RemapVariantName(d);
  // Bundles of a cycle are never loaded, so no load or release follows them round.
  std::erase_if(deps, [&](const std::string& d) { return manifest_->IsOnCycle(d); });
  return deps;
}

bool KvAssetbundleLoad::RefusedForCycle(const std::string& name) const {
  if (!manifest_ || !manifest_->IsOnCycle(name)) return false;
  ReportError("KvAssetbundleLoad: " + name + " is on a dependency cycle of the bundle manifest; not loaded");
  return true;
}

// Example: if A lists B and C, and both of those list D, the result is A 1, B 1, C 1, D 2.
std::map<std::string, int32_t> KvAssetbundleLoad::PathCounts(const std::string& name) {
  // Depth first from the bundle, each bundle once: its dependencies, and an order in which
  // every bundle comes before those it depends on.
  std::map<std::string, std::vector<std::string>> deps;
  std::vector<std::string> postorder;
  std::vector<std::pair<std::string, size_t>> work{{name, 0}};
  deps[name] = Dependencies(name);
  while (!work.empty()) {
    // These references point into the vector and die when emplace_back below grows it, so the
    // round ends right after that call without using them again.
    auto& [at, next] = work.back();
    const std::vector<std::string>& list = deps[at];
    if (next < list.size()) {
      const std::string d = list[next++];
      // A key in deps also marks a bundle as visited, so a shared dependency is walked once.
      if (!deps.count(d)) {
        deps[d] = Dependencies(d);
        work.emplace_back(d, 0);
      }
      continue;
    }
    postorder.push_back(at);
    work.pop_back();
  }
  std::map<std::string, int64_t> paths{{name, 1}};
  // Read backwards, the order puts each bundle before its dependencies, so its own number is final
  // when it is passed on to them.
  for (auto it = postorder.rbegin(); it != postorder.rend(); ++it) {
    const int64_t here = paths[*it];
    // The number of paths can double with each layer of shared dependencies. The sum is made in 64
    // bits and capped, so it fits the 32-bit counts returned.
    for (const std::string& d : deps[*it]) paths[d] = std::min<int64_t>(paths[d] + here, INT32_MAX);
  }
  return {paths.begin(), paths.end()};
}

// Picks, among the variants of the same base name, the one whose second piece stands earliest in
// m_Variants. With m_Variants {"hd", "sd"}, asking for "icons.sd" gives "icons.hd" if the manifest
// has it. A name that is no variant, or has no listed one, comes back as it was.
std::string KvAssetbundleLoad::RemapVariantName(const std::string& assetBundleName) const {
  if (!manifest_) return assetBundleName;
  const std::vector<std::string> variants = manifest_->GetAllAssetBundlesWithVariant();
  if (std::find(variants.begin(), variants.end(), assetBundleName) == variants.end()) return assetBundleName;
  const std::string base = FirstPiece(assetBundleName);
  int best = -1;
  const std::string* kept = nullptr;
  for (const std::string& entry : variants) {
    if (FirstPiece(entry) != base) continue;
    size_t dot = entry.find('.');
    std::string second;
    // Takes the text between the first and second dot: in "a.hd.x" the dots are at 1 and 4, so 2
    // characters are taken. Without a second dot the length becomes huge and substr stops at the
    // end.
    if (dot != std::string::npos) second = entry.substr(dot + 1, entry.find('.', dot + 1) - dot - 1);
    auto at = std::find(m_Variants.begin(), m_Variants.end(), second);
    if (at == m_Variants.end()) continue;
    int rank = static_cast<int>(at - m_Variants.begin());
    if (best == -1 || rank < best) {
      best = rank;
      kept = &entry;
    }
  }
  return kept ? *kept : assetBundleName;
}

// Each SyncLoadAb loads and counts its own dependencies in turn, so a bundle reached by two paths
// is counted twice. The recursion ends because Dependencies leaves out bundles on cycles.
void KvAssetbundleLoad::LoadDependencies(const std::string& name) {
  for (const std::string& d : Dependencies(name)) SyncLoadAb(d, nullptr);
}

std::optional<std::vector<std::string>> KvAssetbundleLoad::LoadDependencies2(const std::string& name) {
  std::vector<std::string> deps = Dependencies(name);
  if (deps.empty()) return std::nullopt;
  return deps;
}

// Adds the bundle before its dependencies. The list doubles as the visited set, so each name
// enters once.
void KvAssetbundleLoad::RecusiveRes(std::vector<std::string>& resList, const std::string& abName) {
  resList.push_back(abName);
  if (auto deps = LoadDependencies2(abName))
    for (const std::string& d : *deps)
      if (std::find(resList.begin(), resList.end(), d) == resList.end()) RecusiveRes(resList, d);
}

KvAssetbundleLoad::Record KvAssetbundleLoad::FindOpen(const std::string& name) {
  auto it = m_bundles.find(name);
  if (it == m_bundles.end()) return nullptr;
  if (!it->second->IsOpen()) {
    // Closed behind the record's back (a script closed the handle): the name is not open.
    m_bundles.erase(it);
    return nullptr;
  }
  return it->second;
}

// The callback runs before this returns. It is not called when the bundle is refused, not found or
// cannot be opened.
void KvAssetbundleLoad::SyncLoadAb(std::string abname, BundleCallback callback) {
  const std::string name = bundle_names::Normalised(abname);
  if (RefusedForCycle(name)) return;
  Record rec = FindOpen(name);
  if (rec) {
    // A release walks the dependencies every time, not just the last time, so a repeated load has
    // to count them again.
    LoadDependencies(name);
    rec->AddRef();
  } else if (auto d = m_delABList.find(name); d != m_delABList.end()) {
    rec = d->second;
    m_delABList.erase(d);
    rec->m_endTime = 0;
    m_bundles[name] = rec;
  } else {
    // Loaded first, so the dependencies are open by the time the callback gets the bundle.
    LoadDependencies(name);
    std::optional<std::string> path = LocateBundleFile(name);
    if (!path) {
      ReportError(Format1("不存在AB资源路径：{0}", Util::AppContentPath() + name));
      return;
    }
    auto bundle = OpenBundleFile(*path);
    if (!bundle) {
      ReportError(Format1("AB:{0} 加载失败", name));
      return;
    }
    rec = std::make_shared<AssetbundleOpt>(name, std::move(bundle));
    rec->m_bundleRef = 1;
    rec->mAbType = TypeOfName(name);
    m_bundles[name] = rec;
  }
  if (callback) callback(rec->m_bundle);
}

// Looks for the name exactly as given; one written differently misses here and goes to SyncLoadAb,
// which normalises it first.
void KvAssetbundleLoad::GetAb(std::string abName, BundleCallback ac) {
  if (Record rec = FindOpen(abName)) {
    // Counted as its release will count it: the bundle once, its dependencies once per path.
    LoadDependencies(abName);
    rec->AddRef();
    if (ac) ac(rec->m_bundle);
    return;
  }
  SyncLoadAb(abName, [ac](std::shared_ptr<AssetBundle> b) {
    if (ac) ac(std::move(b));
  });
}

// Only the start is put off by a frame; the load itself then runs in one go.
engine::Routine KvAssetbundleLoad::New_GetAb(std::string abname, BundleCallback callback) {
  co_await engine::NextFrame{};
  SyncLoadAb(std::move(abname), std::move(callback));
}

engine::Routine KvAssetbundleLoad::AsynLoadAb(std::string abname1, BundleCallback callback) {
  return AsynLoad(std::move(abname1), std::move(callback), true);
}

engine::Routine KvAssetbundleLoad::AsynLoadAb2(std::string abname1, BundleCallback callback) {
  MyDebugger::Log("AsynLoadAb:{0}", abname1);
  return AsynLoad(std::move(abname1), std::move(callback), false);
}

// Opens the closure file by file and calls back once at the end, or not at all when the asked
// bundle did not open.
engine::Routine KvAssetbundleLoad::AsynLoad(std::string abname1, BundleCallback callback, bool logRes) {
  const std::string name = engine::AsciiLower(bundle_names::WithExt(std::move(abname1)));
  if (RefusedForCycle(name)) co_return;
  if (Record rec = FindOpen(name)) {
    // Counted as its release will count it (and as a synchronous load of an open bundle).
    LoadDependencies(name);
    rec->AddRef();
    if (callback) callback(rec->m_bundle);
    co_return;
  }
  std::vector<std::string> pending;
  RecusiveRes(pending, name);
  // The release of this load (_UnloadAssetBundle) releases every bundle of the closure once
  // per dependency path, so the load counts each that many times.
  const std::map<std::string, int32_t> counts = PathCounts(name);
  // Names are taken from the back, so the asked bundle, first in the list, is handled last.
  while (!pending.empty()) {
    std::string r = pending.back();
    pending.pop_back();
    auto c = counts.find(r);
    const int32_t n = c == counts.end() ? 1 : c->second;
    // Looked up at each bundle's turn, since the tables can change during the waits of earlier
    // rounds.
    if (Record rec = FindOpen(r)) {
      rec->m_bundleRef += n;
      continue;
    }
    if (auto d = m_delABList.find(r); d != m_delABList.end()) {
      Record rec = d->second;
      m_delABList.erase(d);
      rec->m_endTime = 0;
      rec->m_bundleRef += n;
      m_bundles[r] = rec;
      continue;
    }
    if (logRes) engine::Log::Info("res:" + r);
    std::optional<std::string> path = LocateBundleFile(r);
    // A file that is not found is skipped, and the rest of the closure still loads.
    if (!path) continue;
    auto request = AssetBundle::LoadFromFileAsync(*path);
    auto opened = AssetBundle::Wait(request);
    // Other loads and releases can run during this wait, so no table iterator is kept across it
    // and the tables are searched again afterwards.
    co_await opened;
    std::shared_ptr<AssetBundle> bundle = request->assetBundle();
    if (!bundle) {
      engine::Log::Error("AssetBundle: " + request->error());
      // A second attempt at a file the normal open rejected; if this gives nothing either, the
      // bundle is skipped.
      bundle = bundle_files::OpenRepaired(*path, request->error());
    }
    if (!bundle) continue;
    if (Record existing = FindOpen(r)) {
      // Another load opened the same bundle while this one waited: one record per name.
      // The recorded bundle stays (its assets may be in use); this copy closes.
      bundle->Unload(false);
      existing->m_bundleRef += n;
      continue;
    }
    if (auto d = m_delABList.find(r); d != m_delABList.end()) m_delABList.erase(d);
    auto rec = std::make_shared<AssetbundleOpt>(r, bundle);
    rec->m_bundleRef = n;
    m_bundles[r] = rec;
  }
  if (Record rec = FindOpen(name)) {
    if (callback) callback(rec->m_bundle);
  }
}

void KvAssetbundleLoad::UnloadAsset(std::string abname, bool b) { _UnloadAssetBundle(std::move(abname), b); }

// Releases one load: the dependencies first, then the bundle itself. Loaded twice, a bundle and
// its one dependency stand at 2 each; the first release takes both to 1, the second closes both.
void KvAssetbundleLoad::_UnloadAssetBundle(std::string abname, bool b) {
  std::string name = abname;
  if (!EndsWith(name, kExt)) name += kExt;
  // Ends before the dependencies are touched, so releasing a name without a record does not lower
  // their counts.
  if (!m_bundles.count(name)) {
    ReportError(Format1("no assetbundle:{0}, can't unload it", name));
    return;
  }
  UnloadDependencies(name, b);
  // Searched only now, because releasing the dependencies erases entries from this same table.
  auto it = m_bundles.find(name);
  if (it == m_bundles.end()) return;
  Record rec = it->second;
  if (!rec->CutRef()) return;
  rec->Unload(b);
  m_bundles.erase(it);
}

void KvAssetbundleLoad::UnloadDependencies(const std::string& name, bool b) {
  for (const std::string& d : Dependencies(name)) _UnloadAssetBundle(d, b);
}

// Waits for the end of the frame, so the bundle stays open for work still going on in this frame.
engine::Routine KvAssetbundleLoad::AsynUnloadAsset(std::string abname) {
  co_await engine::EndOfFrame{};
  _UnloadAssetBundle(std::move(abname), false);
}

// Empties the deferred table, bundles with "ui_" anywhere in their name first. Names are collected
// and erased afterwards, because erasing inside the loop would invalidate its iterator.
engine::Routine KvAssetbundleLoad::UnLoadRoutine() {
  std::vector<std::string> first, second;
  for (auto& [name, rec] : m_delABList) {
    if (name.find("ui_") != std::string::npos) {
      rec->Unload(false);
      first.push_back(name);
    } else {
      second.push_back(name);
    }
  }
  for (const std::string& n : first) m_delABList.erase(n);
  for (const std::string& n : second) {
    auto it = m_delABList.find(n);
    if (it == m_delABList.end()) continue;
    it->second->Unload(false);
    m_delABList.erase(it);
  }
  co_await engine::NextFrame{};
}
