#include "update/game_manager.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <fmt/format.h>

#include "assets/kv_asset_cache_mgr.h"
#include "assets/kv_assetbundle_load.h"
#include "assets/object_pool_manager.h"
#include "assets/panel_manager.h"
#include "assets/resource_manager.h"
#include "engine/content/object_template.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/io/download_temporaries.h"
#include "engine/io/md5_records.h"
#include "engine/io/web_request.h"
#include "framework/app_const.h"
#include "framework/kv_util_channel.h"
#include "framework/lua_manager.h"
#include "framework/manager_name.h"
#include "framework/network_manager.h"
#include "framework/noti_const.h"
#include "framework/text_fields.h"
#include "framework/util.h"
#include "sdk/qel_sdk_imp.h"
#include "sdk/sdk_manager.h"
#include "update/auto_download_asset_bundle.h"
#include "update/data_directory.h"
#include "update/thread_manager.h"
#include "update/ui_loading.h"
#include "update/update_files.h"
#include "update/update_manifest.h"
#include "update/version_file.h"

namespace fs = std::filesystem;

namespace Tessel {

namespace {

bool OnAndroid() { return Util::platform() == "android"; }

constexpr int64_t kInlineHashBytes = 4 << 20;

// The worker's limits for the two manifest requests too: a server that accepts and never
// answers must not hold the loading screen for as long as it keeps the connection.
std::shared_ptr<engine::WebRequest> ManifestRequest(const std::string& url, ThreadManager* tm) {
  auto req = engine::WebRequest::Get(url);
  req->SetConnectTimeout(ThreadManager::kTransferTimeout);
  req->SetStallTimeout(ThreadManager::kTransferTimeout);
  if (tm) req->SetClock(tm->Clock());
  return req;
}

void LogRequestError(const char* what, const engine::WebRequest& req) {
  engine::Log::Errorf("Content server unreachable: {} {}: {}", what, req.Url(), req.Error());
}

// The detached signature of a file at `url` (its query, the cache token, kept after it).
std::shared_ptr<engine::WebRequest> SignatureRequest(const std::string& fileUrl, const std::string& token,
                                                     ThreadManager* tm) {
  auto req = ManifestRequest(fileUrl + std::string(kSignatureSuffix) + "?v=" + token, tm);
  req->SetMaxMemoryBody(4096);  // a signature is 64 bytes
  return req;
}

// Empty when `text` may be taken: no key, or its signature verifies. Otherwise the reason,
// for the one line the caller logs.
std::string SignatureProblem(const UpdateSignatures& signatures, const std::string& keyProblem, const std::string& text,
                             const engine::WebRequest* sig) {
  if (!keyProblem.empty()) return "cannot be checked (" + keyProblem + ")";
  if (!signatures.Required()) return {};
  if (sig->IsError()) {
    if (sig->ResponseCode() == 404) return "signature is missing (" + sig->Url() + ": " + sig->Error() + ")";
    return "signature could not be fetched (" + sig->Url() + ": " + sig->Error() + ")";
  }
  if (std::string why = signatures.Check(text, sig->Bytes()); !why.empty())
    return "signature does not verify (" + why + ")";
  return {};
}

UpdateManifest LoadStoredManifest(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return {};
  return UpdateManifest::Load(file);
}

// Manifests from this size on are compared beside the frame loop (100,000 lines take longer
// than a frame); smaller ones at once, so a usual update loses no frame to the hand-over.
constexpr uintmax_t kInlineCheckBytes = 256 << 10;

// The update check's comparison: the server's manifest against the stored one, the old
// copies of changed files deleted. Touches files only, so it may run on any thread.
struct ManifestCheck {
  std::vector<std::pair<std::string, std::string>> files;  // path -> md5 "|" path, server order
  int64_t bytes = 0;
};

ManifestCheck CompareManifests(const fs::path& data, const std::string& serverText) {
  fs::create_directories(data);
  UpdateManifest stored = LoadStoredManifest(data / kFilesTxt);
  UpdateManifest server = UpdateManifest::Parse(serverText, "server files.txt");
  ManifestCheck check;
  for (const ManifestEntry* line : FindChanges(stored, server, data).files) {
    check.bytes += line->size;
    check.files.emplace_back(line->RawPath(), line->Md5() + "|" + line->RawPath());
  }
  return check;
}

// A routine waits for work running on a thread of its own by checking it once a frame.
template <class T>
engine::WaitUntil Finished(const std::future<T>& work) {
  return engine::WaitUntil{[&work] { return work.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }};
}

}  // namespace

// ---- Creation, destruction ------------------------------------------------------------

GameManager::GameManager(UpdateDriverSettings settings) : settings_(std::move(settings)) {
  if (!settings_.report) settings_.report = std::make_shared<StartReport>();
}

void GameManager::OnCreate() {
  *settings_.report = {};  // this start's outcome
  qelsdk::QelSdkImp::Instance().Init();
  engine::Time::SetTimeScale(1);
  engine::Engine& e = engine::Engine::Get();
  e.scene().DontDestroyOnLoad(sceneObject());
  auto& cache = KvAssetCacheMgr::Instance();
  for (const char* name : {"UILoading", "BlackPanel"}) {
    if (auto t = cache.LoadResource(name))
      t->Instantiate();
    else
      engine::Log::Errorf("Built-in template \"{}\" is missing from the package's Resources", name);
  }
  // The loading screen is what starts the game once the update is over.
  if (!UILoading::HasInstance()) {
    FailStart("the package has no built-in \"UILoading\" template (is --package a packed package?)");
    return;
  }
  CheckExtractResource();
}

// The device's back key (escape on desktop) asks the scripts' UI to go back or exit.
void GameManager::OnUpdate() {
  if (engine::Input::GetKeyUp(engine::KeyCode::Escape)) Util::CallMethod("UIManager", "OnExit", {});
}

void GameManager::OnDestroy() {
  if (auto* net = facade().GetManager<NetworkManager>(ManagerName::Network)) net->Unload();
  if (auto* lua = facade().GetManager<LuaManager>(ManagerName::Lua)) lua->Close();
  engine::Log::Info("~GameManager was destroyed");
}

void GameManager::Send(const char* name, std::string body) {
  const std::string_view notice(name);
  // An update while the game runs asks nobody: the server is the developer's own.
  if (live_ && notice == NotiConst::UPDATE_ASK) {
    StartRoutine(StartUpdate());
    return;
  }
  const bool ends = live_ && (notice == NotiConst::UPDATE_FINISH || notice == NotiConst::UPDATE_FAILURE);
  facade().SendMessageCommand(name, body);
  if (ends) ConcludeLive(notice == NotiConst::UPDATE_FINISH, body);
}

// A routine that cannot go on still tells the loading screen, or the player would wait for
// ever: "" enters the game with the local content, "Error" offers the retry.
void GameManager::FinishRoutineError(const char* step, const std::exception& e, const char* failure) {
  engine::Log::Errorf("GameManager {}: {}", step, e.what());
  Send(NotiConst::UPDATE_FAILURE, failure);
}

void GameManager::UnpackFailed(std::string_view file, const std::string& cause) {
  FailStart(fmt::format("unpacking the package failed: {}: {}", file, cause));
}

// ---- Where to start: unpack on a first start or a new package build --------------------

void GameManager::CheckExtractResource() {
  const fs::path data = Util::DataPath();
  std::error_code ec;
  bool present = fs::is_directory(data, ec) && fs::is_directory(data / "lua", ec) &&
                 fs::exists(data / "files.txt", ec) && fs::exists(data / "version.txt", ec);
  StartRoutine(present ? CheckPackageBuild() : OnExtractResource());
}

engine::Routine GameManager::ReadPackageFile(std::string name, std::string* out, bool* ok) {
  *ok = false;
  const std::string url = Util::AppContentPath() + name;
  if (OnAndroid()) {
    auto req = engine::WebRequest::Get(url);
    co_await req->Send();
    if (!req->IsError()) {
      *out = req->Text();
      *ok = true;
    }
    co_return;
  }
  try {
    *out = ReadWholeFile(url);
    *ok = true;
  } catch (const std::exception&) {
  }
}

engine::Routine GameManager::CheckPackageBuild() {
  std::string packed;
  bool ok = false;
  engine::Routine read = ReadPackageFile(std::string(kBuildVersionTxt), &packed, &ok);
  co_await std::move(read);
  if (!ok) packed = "0";
  std::string stored;
  bool haveStored = true;
  try {
    stored = ReadWholeFile(fs::path(Util::DataPath()) / kBuildVersionTxt);
  } catch (const std::exception&) {
    haveStored = false;  // a missing copy counts as another build
  }
  StartRoutine(haveStored && SameBuild(packed, stored) ? OnCheckTishen() : OnExtractResource());
}

engine::Routine GameManager::LoadUpdateKeys() {
  signatures_ = {};
  keyProblem_.clear();
  const std::string name(kUpdatePublicKey);
  std::error_code ec;
  // A package without a key updates unsigned; on a phone a missing entry is a failed read.
  if (!OnAndroid() && !fs::exists(Util::AppContentPath() + name, ec)) co_return;
  std::string pem;
  bool ok = false;
  engine::Routine read = ReadPackageFile(name, &pem, &ok);
  co_await std::move(read);
  if (!ok) {
    if (!OnAndroid()) keyProblem_ = "the package's " + name + " cannot be read";
    co_return;
  }
  try {
    signatures_ = UpdateSignatures::FromPem(pem);
  } catch (const std::exception& e) {
    keyProblem_ = e.what();
  }
}

// ---- Unpacking the package into the data directory -------------------------------------

// Leaves the cause in `*error` when the file could not be copied ("" when it was).
engine::Routine GameManager::CopyFromPackage(std::string name, std::string* error) {
  const fs::path target = fs::path(Util::DataPath()) / name;
  error->clear();
  std::error_code ec;
  if (OnAndroid()) {
    auto req = engine::WebRequest::Get(Util::AppContentPath() + name);
    co_await req->Send();
    if (!req->IsError()) {
      fs::remove(target, ec);
      try {
        WriteFileAtomic(target, req->Bytes());
      } catch (const std::exception& e) {
        *error = e.what();
      }
    } else {
      *error = "cannot read it from the package: " + req->Error();
    }
    co_await engine::NextFrame{};
    co_await engine::EndOfFrame{};
    co_return;
  }
  fs::remove(target, ec);
  fs::copy_file(Util::AppContentPath() + name, target, fs::copy_options::overwrite_existing, ec);
  if (ec) *error = "cannot copy " + Util::AppContentPath() + name + " to " + target.string() + ": " + ec.message();
  co_await engine::EndOfFrame{};
}

engine::Routine GameManager::OnExtractResource() {
  const fs::path data = Util::DataPath();
  try {
    DataDirectory::ResetForUnpack(data);
  } catch (const std::exception& e) {
    FailStart(std::string("the data directory cannot be made ready for unpacking: ") + e.what());
    co_return;
  }
  Send(NotiConst::EXTRACT_START, "正在解包文件:>files.txt");
  // A file that cannot be unpacked ends the unpacking (and so the start): the scripts must
  // not run on part of the package, and without "buildversion.txt" the next start unpacks
  // again.
  std::string error;
  engine::Routine copyFiles = CopyFromPackage(std::string(kFilesTxt), &error);
  co_await std::move(copyFiles);
  if (!error.empty()) co_return UnpackFailed(kFilesTxt, error);
  UpdateManifest copied;
  try {
    copied = UpdateManifest::Load(data / kFilesTxt);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!error.empty()) co_return UnpackFailed(kFilesTxt, error);
  auto lines = copied.UnpackedOnFirstStart();
  const size_t n = lines.size();
  for (size_t i = 0; i < n; ++i) {
    const std::string path = lines[i]->RawPath();
    Send(NotiConst::EXTRACT_PROGRESS, fmt::format("{},{}", i + 1, n));
    std::error_code ec;
    fs::create_directories((data / path).parent_path(), ec);
    if (ec) co_return UnpackFailed(path, "cannot create " + (data / path).parent_path().string() + ": " + ec.message());
    engine::Routine copy = CopyFromPackage(path, &error);
    co_await std::move(copy);
    if (!error.empty()) co_return UnpackFailed(path, error);
  }
  for (std::string_view name : {kVersionTxt, kBuildVersionTxt}) {
    engine::Routine copy = CopyFromPackage(std::string(name), &error);
    co_await std::move(copy);
    if (!error.empty()) co_return UnpackFailed(name, error);
  }
  Send(NotiConst::EXTRACT_FINISH, "解包完成!!!");
  co_await engine::WaitForSeconds{0.1};
  StartRoutine(OnCheckTishen());
}

// ---- Review check and frame rate -------------------------------------------------------

engine::Routine GameManager::OnCheckTishen() {
  engine::Engine& e = engine::Engine::Get();
  const int rate = e.prefs().GetFloat("cove_game_ratevalue", 0) == 0 ? 60 : 30;
  engine::Routine keys = LoadUpdateKeys();
  co_await std::move(keys);
  auto* tm = facade().GetManager<ThreadManager>(ManagerName::Thread);
  const std::string token = TimeToken();
  const std::string url = KvUtil::GetUpdateUrl() + std::string(kVersionTxt);
  auto req = ManifestRequest(url + "?v=" + token, tm);
  // The signature travels beside its file, on a connection of its own.
  auto sig = signatures_.Required() ? SignatureRequest(url, token, tm) : nullptr;
  if (sig) sig->Send();
  co_await req->Send();
  if (sig) co_await sig->Send();
  UILoading* loading = UILoading::HasInstance() ? UILoading::Instance() : nullptr;
  std::string refused;
  if (!req->IsError()) refused = SignatureProblem(signatures_, keyProblem_, req->Text(), sig.get());
  // A version the key does not vouch for is no answer: as if the server were not reached.
  if (!refused.empty())
    engine::Log::Errorf("version.txt: {}; the installed content stays", refused);
  else if (sig && !req->IsError())
    engine::Log::Info("version.txt: signature verifies");
  if (req->IsError() || !refused.empty()) {
    if (req->IsError()) LogRequestError("version.txt", *req);
    KvUtil::isTiShen = false;
    if (loading) loading->HideProgress(true);
    StartRoutine(OnUpdateResource());
    e.SetTargetFrameRate(rate);  // the screen is kept awake on a phone; nothing to do here
    co_return;
  }
  newverstr = req->Text();
  channels = TiShenIds(newverstr);
  std::string build;
  bool ok = false;
  engine::Routine read = ReadPackageFile(std::string(kBuildVersionTxt), &build, &ok);
  co_await std::move(read);
  KvUtil::isTiShen = ok && IsUnderReview(channels, KvUtil::GetSubChannel(), build);
  if (UILoading::HasInstance()) UILoading::Instance()->HideProgress(!KvUtil::isTiShen);
  StartRoutine(OnUpdateResource());
  e.SetTargetFrameRate(rate);
}

// ---- Update check: the server's version and manifest -----------------------------------

void GameManager::StartAssetLoader(engine::Component* host) {
  KvILoadAsset* loader = KvAssetCacheMgr::AssetMgr();
  if (!loader) {
    engine::Log::Error("No asset loader is registered; the scripts start without bundles");
    OnResourceInited();
    return;
  }
  engine::Ref<GameManager> self(this);
  auto done = std::make_shared<bool>(false);
  host->StartRoutine(loader->Initialize([self, done] {
    *done = true;
    if (self) self->OnResourceInited();
  }));
  // The loader opens its manifest within the routine's first step; without it the loader
  // never completes, and nothing else would start the game. (A loader initialised before
  // does not complete again: the scripts run already.)
  if (!*done && !initialize) FailStart("the asset loader could not open the bundle manifest");
}

void GameManager::FailStart(const std::string& why) {
  if (settings_.report->failure.empty()) settings_.report->failure = why;  // the first cause; what follows is its echo
  engine::Log::Error("GameManager: the scripts cannot start: " + why);
}

engine::Routine GameManager::OnUpdateResource() {
  if (!AppConst::IsUpdate) {
    engine::Log::Info("UpdateMode Close!");
    StartAssetLoader(this);
    co_return;
  }
  if (newverstr.empty()) {
    Send(NotiConst::UPDATE_FAILURE, "");
    co_return;
  }
  Send(NotiConst::UPDATE_CHECK, "");
  if (KvUtil::isTiShen) {
    Send(NotiConst::UPDATE_FINISH, "NOT");
    co_return;
  }
  const fs::path data = Util::DataPath();
  int64_t local = 0;
  try {
    local = ParseContentVersion(ReadWholeFile(data / kVersionTxt), "stored version.txt");
    newver = ParseContentVersion(GetPkgVersion(newverstr), "server version.txt");
    GameVersion = GetGameVersion(newverstr);
  } catch (const std::exception& e) {
    FinishRoutineError("update check", e);
    co_return;
  }
  if (local >= newver) {
    Send(NotiConst::UPDATE_FINISH, "NOT");
    co_return;
  }
  auto* tm = facade().GetManager<ThreadManager>(ManagerName::Thread);
  const std::string token = TimeToken();
  const std::string url = KvUtil::GetUpdateUrl() + engine::EscapeUrlPath(GameVersion) + "/files.txt";
  auto req = ManifestRequest(url + "?v=" + token, tm);
  auto sig = signatures_.Required() ? SignatureRequest(url, token, tm) : nullptr;
  if (sig) sig->Send();
  co_await req->Send();
  if (sig) co_await sig->Send();
  if (req->IsError()) {
    LogRequestError("files.txt", *req);
    Send(NotiConst::UPDATE_FAILURE, "");
    co_return;
  }
  // Checked before anything is compared or deleted: a refused manifest leaves no trace.
  if (std::string refused = SignatureProblem(signatures_, keyProblem_, req->Text(), sig.get()); !refused.empty()) {
    engine::Log::Errorf("files.txt of version {}: {}; the installed content stays", newver, refused);
    Send(NotiConst::UPDATE_FAILURE, "");
    co_return;
  }
  if (sig) engine::Log::Infof("files.txt of version {}: signature verifies", newver);
  filesText = req->Text();
  ManifestCheck check;
  try {
    std::error_code ec;
    const uintmax_t storedBytes = fs::file_size(data / kFilesTxt, ec);
    if (std::max<uintmax_t>(filesText.size(), ec ? 0 : storedBytes) < kInlineCheckBytes) {
      check = CompareManifests(data, filesText);
    } else {
      auto work = std::async(std::launch::async, [data, text = filesText] { return CompareManifests(data, text); });
      co_await Finished(work);
      check = work.get();
    }
  } catch (const std::exception& e) {
    FinishRoutineError("update check", e);
    co_return;
  }
  fileSize += check.bytes;
  mustNum += static_cast<int32_t>(check.files.size());
  for (auto& file : check.files) mustUpdateFiles.push_back(std::move(file));
  co_await engine::EndOfFrame{};
  const float mb = static_cast<float>(fileSize) * (1.0f / 1048576.0f);
  if (mb - 10 > 0) {
    Send(NotiConst::UPDATE_ASK, fmt::format("{}", mb));
    co_return;
  }
  StartRoutine(StartUpdate());
}

// ---- Downloads: changed files, one at a time, MD5-checked ------------------------------

engine::Routine GameManager::StartUpdate() {
  const std::string base = KvUtil::GetUpdateUrl();
  const auto began = std::chrono::steady_clock::now();
  // One line when the update ends, whichever way.
  auto summary = [&](const char* result) {
    engine::Log::Infof("Update ended: {} files, {} bytes, {:.1f} s, {}", downloadFileNums, downloadFileSize,
                       std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(), result);
  };
  if (size_t n = engine::RemoveStaleDownloadTemporaries(Util::DataPath()))
    engine::Log::Infof("Removed {} unfinished download(s) of an earlier run", n);
  Send(NotiConst::UPDATE_START, fmt::format("{}|{}", mustNum, fileSize));
  const std::string token = TimeToken();
  // A copy: a retry (ResetUpdate) clears the list and the update check rebuilds it while
  // this routine may still be walking it.
  const auto entries = mustUpdateFiles;
  if (settings_.fastUpdate) {
    std::string failed;
    co_await FastDownloads(entries, base, token, &failed);
    if (!failed.empty()) {
      summary(failed.c_str());
      co_return;
    }
  }
  for (const auto& [key, value] : settings_.fastUpdate ? UpdateList{} : entries) {
    const auto fields = SplitFields(value, '|');
    const std::string remoteMd5 = fields[0];
    const std::string local(TrimBlanks(Util::DataPath() + (fields.size() > 1 ? fields[1] : key)));
    // Manifest names may hold spaces, "#", "%" or any UTF-8: each segment goes escaped.
    const std::string fileUrl = base + engine::EscapeUrlPath(GameVersion + "/" + key);
    downFailNum = 0;
    downFail = false;
    engine::Log::Info(fmt::format("准备下载{}", fileUrl));
    BeginDownload(fileUrl + "?v=" + token, local);
    while (!IsDownOK(local)) {
      if (downFailNum >= 4) {
        engine::Log::Error("下载超过3次，更新失败。");
        Send(NotiConst::UPDATE_FAILURE, "Timed out");
        downFail = false;
        summary("Timed out");
        co_return;
      }
      if (downFail) {
        engine::Log::Error("下载失败，重新下载" + fileUrl);
        BeginDownload(fileUrl + "?v=" + token, local);
        downFail = false;
        downFailNum += 1;
      }
      co_await engine::EndOfFrame{};
    }
    co_await engine::EndOfFrame{};
    if (!CountDownloaded(local)) {
      summary("Md5Error");
      co_return;
    }
    const int64_t len = Util::lenOfFile(local);
    // A large file is hashed beside the frame loop (a frame must not stall for it); a small
    // one at once, which keeps the per-file cost of many small files down. A file hashed as
    // it arrived needs neither: its digest is on record.
    std::string localMd5;
    try {
      if (auto known = engine::Md5Records::Lookup(local)) {
        localMd5 = *known;
      } else if (len < kInlineHashBytes) {
        localMd5 = Util::md5file(local);
      } else {
        auto md5 = std::async(std::launch::async, [local] { return Util::md5file(local); });
        co_await Finished(md5);
        localMd5 = md5.get();
      }
    } catch (const std::exception& e) {
      engine::Log::Error(e.what());
    }
    if (!CheckMd5(local, localMd5, remoteMd5)) {
      summary("Md5Error");
      co_return;
    }
  }
  co_await engine::EndOfFrame{};
  const fs::path data = Util::DataPath();
  try {
    WriteFileAtomic(data / kVersionTxt, FormatStoredVersion(newver, GameVersion));
    WriteFileAtomic(data / kFilesTxt, filesText);
  } catch (const std::exception& e) {
    // The files are verified but the record of them is not written: a retry checks again
    // and finds them current by their MD5.
    summary("Error");
    FinishRoutineError("storing the new version", e, "Error");
    co_return;
  }
  summary("OK");
  Send(NotiConst::UPDATE_FINISH, "");
  if (auto* tm = facade().GetManager<ThreadManager>(ManagerName::Thread)) tm->StopTimer();
}

bool GameManager::CountDownloaded(const std::string& local) {
  // A transfer that failed leaves no file (it never replaces the target half-written):
  // that is a file that did not verify.
  std::error_code ec;
  if (!fs::is_regular_file(local, ec)) {
    Send(NotiConst::UPDATE_FAILURE, "Md5Error");
    return false;
  }
  downloadFileNums += 1;
  const int64_t len = Util::lenOfFile(local);
  downloadFileSize += len;
  engine::Log::Info(fmt::format("下载文件：{}完成，{}  {}/{}", local, len, downloadFileSize, fileSize));
  return true;
}

bool GameManager::CheckMd5(const std::string& local, const std::string& localMd5, const std::string& remoteMd5) {
  if (localMd5 == remoteMd5) return true;
  // Never leave it where the game reads: an offline start would take it over the package's
  // good copy.
  std::error_code ec;
  fs::remove(local, ec);
  engine::Log::Errorf("MD5 of {} is {}, the manifest says {}", local, localMd5, remoteMd5);
  Send(NotiConst::UPDATE_FAILURE, "Md5Error");
  return false;
}

void GameManager::ClearUpdateCounts() {
  downloadFiles.clear();
  downloadFileNums = 0;
  downloadFileSize = 0;
  downFail = false;
  downFailNum = 0;
  mustUpdateFiles.clear();
  mustNum = 0;
  fileSize = 0;
}

void GameManager::ResetUpdate() {
  ClearUpdateCounts();
  StartRoutine(OnUpdateResource());
}

void GameManager::GotoUpdate() { StartRoutine(StartUpdate()); }

void GameManager::BeginDownload(const std::string& url, const std::string& file) {
  auto* tm = facade().GetManager<ThreadManager>(ManagerName::Thread);
  if (!tm) {
    engine::Log::Error("BeginDownload: no ThreadManager is registered");
    return;
  }
  engine::Ref<GameManager> self(this);
  tm->AddEvent({NotiConst::UPDATE_DOWNLOAD, {url, file}}, [self](const NotiData& d) {
    if (self) self->OnThreadCompleted(d);
  });
}

bool GameManager::IsDownOK(const std::string& file) const {
  return std::find(downloadFiles.begin(), downloadFiles.end(), file) != downloadFiles.end();
}

void GameManager::OnThreadCompleted(const NotiData& data) {
  if (data.evName == NotiConst::UPDATE_DOWNLOAD) {
    const std::string path = BodyText(data.evParam);
    downloadFiles.push_back(path);
    engine::Log::Info("NotiConst.UPDATE_DOWNLOAD:" + path);
  } else if (data.evName == NotiConst::THREAD_FAILURE) {
    engine::Log::Info("下载失败1111");
    downFail = true;
  }
}

void GameManager::OnUpdateFailed(const std::string& file) { Send(NotiConst::UPDATE_FAILURE, "更新失败!>" + file); }

std::string GameManager::GetPkgVersion(const std::string& txt) { return SplitFields(txt, '|')[0]; }

std::string GameManager::GetGameVersion(const std::string& txt) {
  auto f = SplitFields(txt, '|');
  return f.size() > 1 ? f[1] : "0";
}

std::vector<std::string> GameManager::TiShenIds(const std::string& txt) {
  auto f = SplitFields(txt, '|');
  if (f.size() < 3) return {};
  return std::vector<std::string>(f.begin() + 2, f.end());
}

// ---- The Lua start ---------------------------------------------------------------------

bool GameManager::StartScripts(std::string& why) {
  auto* lua = facade().GetManager<LuaManager>(ManagerName::Lua);
  if (!lua) {
    why = "no Lua host is registered";
    return false;
  }
  const bool mainRan = lua->InitStart();
  lua->DoFile("Logic/Network");
  lua->DoFile("Logic/Game");
  lua->DoFile("Logic/Account");
  if (auto* net = facade().GetManager<NetworkManager>(ManagerName::Network)) net->OnInit();
  qelsdk::SDKManager::InitSdk();
  const bool gameRan = Util::CallMethod("Game", "OnInitOK", {}).has_value();
  initialize = true;
  if (mainRan && gameRan) return true;
  why = mainRan ? "Game.OnInitOK is missing or failed" : "Main.lua did not run";
  return false;
}

void GameManager::OnResourceInited() {
  // What is there before the scripts first run is the shell's; a restart destroys the rest.
  if (shellObjects_.empty()) {
    std::function<void(engine::SceneObject*)> note = [&](engine::SceneObject* o) {
      shellObjects_.insert(o->GetInstanceId());
      for (engine::Transform* child : o->transform()->children()) note(child->sceneObject());
    };
    for (engine::SceneObject* root : engine::Engine::Get().scene().Roots()) note(root);
  }
  std::string why;
  if (StartScripts(why))
    settings_.report->scriptsStarted = true;
  else
    FailStart(why);
}

// ---- Updates while the game runs ---------------------------------------------------------

void GameManager::CheckForUpdate(LiveDone done) {
  if (live_) {
    liveQueue_.push_back(std::move(done));
    return;
  }
  live_ = std::move(done);
  ClearUpdateCounts();
  StartRoutine(OnCheckTishen());
}

void GameManager::ConcludeLive(bool finished, const std::string& body) {
  LiveUpdate outcome;
  outcome.ok = finished;
  if (finished && body != "NOT")
    for (const auto& [path, value] : mustUpdateFiles) outcome.files.push_back(path);
  if (!finished) {
    // "" is what a start shrugs off (the server did not answer): its cause is in the log.
    const std::string last = engine::Log::LastError();
    outcome.failure = body.empty() ? "the update check failed" + (last.empty() ? std::string() : ": " + last)
                                   : "the update failed: " + body;
  }
  LiveDone done = std::move(live_);
  live_ = nullptr;
  if (done) done(outcome);
  if (!live_ && !liveQueue_.empty()) {
    LiveDone next = std::move(liveQueue_.front());
    liveQueue_.erase(liveQueue_.begin());
    CheckForUpdate(std::move(next));
  }
}

void GameManager::DestroyScriptObjects() {
  std::vector<engine::SceneObject*> made;
  std::function<void(engine::SceneObject*)> visit = [&](engine::SceneObject* o) {
    if (!shellObjects_.count(o->GetInstanceId())) {
      made.push_back(o);  // with everything below it
      return;
    }
    for (engine::Transform* child : o->transform()->children()) visit(child->sceneObject());
  };
  for (engine::SceneObject* root : engine::Engine::Get().scene().Roots()) visit(root);
  for (engine::SceneObject* o : made) engine::Destroy(o);
}

void GameManager::RestartScripts(std::function<void(const std::string&)> done) {
  engine::Log::Info("GameManager: the game's scripts start again");
  if (auto* net = facade().GetManager<NetworkManager>(ManagerName::Network)) net->Unload();
  if (auto* lua = facade().GetManager<LuaManager>(ManagerName::Lua)) lua->Close();
  if (auto* pools = facade().GetManager<ObjectPoolManager>(ManagerName::ObjectPool))
    pools->DropPools([](const std::string&, const engine::ObjectTemplate*) { return true; });
  if (auto* panels = facade().GetManager<PanelManager>(ManagerName::Panel)) panels->ForgetPanels();
  if (auto* res = facade().GetManager<ResourceManager>(ManagerName::Resource)) res->CloseBundles();
  if (auto* loader = facade().GetManager<KvAssetbundleLoad>(ManagerName::Assets)) loader->ForgetBundles();
  if (AutoDownloadAssetBundle::HasInstance()) AutoDownloadAssetBundle::Instance()->StopDownload();
  auto& cache = KvAssetCacheMgr::Instance();
  cache.Clips.clear();
  cache.loadlist.clear();
  cache._mload = false;
  DestroyScriptObjects();
  StartRoutine(RestartRoutine(std::move(done)));
}

engine::Routine GameManager::RestartRoutine(std::function<void(const std::string&)> done) {
  co_await engine::NextFrame{};  // what the old scripts made is gone by now
  KvILoadAsset* loader = KvAssetCacheMgr::AssetMgr();
  if (!loader) {
    done("no asset loader is registered");
    co_return;
  }
  auto started = std::make_shared<bool>(false);
  engine::Ref<GameManager> self(this);
  StartRoutine(loader->Initialize([self, started, done] {
    *started = true;
    std::string why;
    engine::LogCapture log;  // the start's first error says more than its outcome
    if (!self) return;
    if (self->StartScripts(why)) return done("");
    const auto errors = log.Texts(engine::LogLevel::Error);
    done(errors.empty() ? why : why + ": " + errors.front());
  }));
  if (!*started) done("the asset loader could not open the bundle manifest");
}

}  // namespace Tessel
